#pragma once

// The clean-up of copies for repairs that no record names, which a removal cut short after its record was saved
// leaves in the backup folder.

#include "log/trace.h"

class KivSetupResourceHolder;

// Deletes each folder of the backup folder that holds the copy of no product that the record names, and the folders
// beside such a copy. While a journal is there nothing goes, as those may be the folders that it names, and neither
// where the record was not read from its file (KivSetupPackageCfgReader::ListsTheFile). Needs the worker.
KivBasResult SetupRemoveUnrecordedCopies(KivSetupResourceHolder& context, KivNamedLogger logger);
