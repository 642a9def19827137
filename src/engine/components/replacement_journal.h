#pragma once

// The journal of a replacement, `replacement.json` in the backup folder: what a replacement is about to do, written
// whole by the worker before its first rename and deleted once the copy and its record agree again, so that a start
// after a kill or a power cut knows what to settle.

#include "api/worker/proxies.h"
#include "engine/components/package_cfg_reader.h"

class KivSetupResourceHolder;

// Which files of which copy a replacement renames, in their order, and what its record then names.
struct KivSetupReplacementJournal {
  KivBasString folder;
  KivBasString product;
  KivBasStringVector files;
  KivBasStringMap<uint32_t> builds;
  // The files of each component, for a start that records what the replacement went on to do. An older setup's
  // journal has none, and its record alone tells which way it goes.
  KivSetupComponentMap components;
  KivBasString version;
  // The files that took the place of none in the copy. A journal of an earlier build does not list them.
  KivBasStringSet added;
  bool lists_added = false;

  KivBasResult ToText(KivBasString& text) const;
  KivBasResult FromText(KivBasStringView text);
};

KivBasResult SetupJournalPath(KivSetupResourceHolder& context, KivBasString& path);

// Whether a replacement that a run began is still to be settled. A journal that someone other than the worker could
// have left is ignored. One that cannot be judged now, as while another process holds it, gives that failure: the
// copy may be of two builds until the journal is read.
KivBasResult SetupFindReplacementJournal(KivSetupResourceHolder& context, KivNamedLogger logger, bool& found);

// One that cannot be read now may be read by the next start, and it alone says what is to be done. One that the
// worker could not have written whole says nothing.
KivBasResult SetupReadJournal(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasString& path,
                              KivSetupReplacementJournal& journal, bool& says_nothing);

// The worker renames and deletes in the folder that a journal names, and beside it, with administrator rights. The
// setup replaces files only in its own folder, below the install base that it recorded or is installing to, and in the
// copy of the product that the journal names.
KivBasResult SetupIsCopyOfTheSetup(KivSetupResourceHolder& context, const KivSetupReplacementJournal& journal,
                                   bool& known);

// Flushes the backup folder, which holds the journal and the record, and the keys named, such as the setup's with its
// Version.
KivBasResult SetupFlushBackupFolder(KivSetupResourceHolder& context, KivNamedLogger logger,
                                    KivSetupWorkerFileProxy& worker, const KivBasStringVector& keys = {});
