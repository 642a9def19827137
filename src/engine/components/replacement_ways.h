#pragma once

// The one way forward and the one way back of a replacement whose journal is on the disk, taken by the replacement
// that wrote it and by the start that settles it.

#include "engine/components/copy_swap.h"

// Where `flushes`, each step is on the disk before the next one begins: the renames into the copy, then the record
// where `recorded` says that it does not name the new builds yet, then the journal's Version, then the journal's
// delete, and the folders beside after it. A failure leaves the journal, which says what is still to be done.
KivBasResult SetupGoForward(KivSetupResourceHolder& context, KivNamedLogger logger, KivSetupWorkerFileProxy& worker,
                            const KivSetupCopySwap& swap, bool recorded, bool flushes);
// The old files back into the copy and the added ones out of it, keeping the record as it was, then the journal's
// delete and the folders beside after it.
KivBasResult SetupGoBack(KivSetupResourceHolder& context, KivNamedLogger logger, KivSetupWorkerFileProxy& worker,
                         const KivSetupCopySwap& swap, bool flushes);
