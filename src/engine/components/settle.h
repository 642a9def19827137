#pragma once

// The settle: what a start does, before it reads a copy or a record, with a replacement that a kill or a power cut
// left, and with the folders beside that a replacement left after its journal went.

#include "base/text/string.h"
#include "log/trace.h"

class KivSetupResourceHolder;

// The folder of the worker that settles the journal. Its engine may be of the copy that the journal names, when the
// installed setup starts: then the worker is of the build that the settle goes to, from wherever that build's worker
// lies, which the settle only ever renames. Any other engine's worker lies beside it.
KivBasResult SetupFindSettlingWorker(KivSetupResourceHolder& context, KivNamedLogger logger,
                                     KivBasStringView engine_folder, KivBasString& worker_folder);
// Finishes the replacement that the journal names where it went past its point of no return (KivSetupCopySwap::Forward)
// or its record was already saved, and undoes it otherwise, then deletes the journal. One that cannot be read stays
// for the next start, and one that says nothing is deleted. The record is read again afterwards. Needs the worker,
// and nothing there is to settle without a journal.
KivBasResult SetupSettleReplacement(KivSetupResourceHolder& context, KivNamedLogger logger);

// Folders beside a copy that no journal names: a replacement or a settle cut short after its journal went left them,
// and the copy and its record agree without them. The setup's folder and each product's copy are looked at, and the
// folders that are there are listed. Only where no journal is left.
KivBasResult SetupFindFoldersBesideCopies(KivSetupResourceHolder& context, KivNamedLogger logger,
                                          KivBasStringVector& folders);
// Deletes them through the worker, or leaves what is in use for the restart.
void SetupRemoveFoldersBesideCopies(KivSetupResourceHolder& context, KivNamedLogger logger,
                                    const KivBasStringVector& folders);
