#pragma once

#include "base/text/string_buffer.h"

// The one folder, below the user's temporary folder, in which the engine and the interface keep the files of a run. It
// may not exist yet.
KivBasResult KivSetupGetTempFolder(KivBasStringBuffer folder);

// The folder beside it from which a copy of the worker deletes the installed setup.
KivBasResult KivSetupGetCleanupFolder(KivBasStringBuffer folder);
