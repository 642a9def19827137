#pragma once

#include "base/text/string.h"
#include "base/text/string_buffer.h"
#include "log/trace.h"

class KivSetupVariables;

// The folders that an engine works in, and the first values of its variables.

// Also creates the two temporary folders. What fails before them is traced, and its variable stays without a value.
KivBasResult SetupApiSetInitialVariables(KivSetupVariables& variables, KivNamedLogger logger);

// The first of these sets svProductBackupDir.
KivBasResult SetupApiGetBackupPackageCfgPath(KivSetupVariables& variables, KivBasStringBuffer path);
KivBasResult SetupApiGetTempPackageCfgPath(KivSetupVariables& variables, KivBasStringBuffer path);

// The file that exists from an execution that needs a restart of Windows until that restart.
KivBasResult SetupBuildBackupDataPath(KivSetupVariables& variables, KivBasStringBuffer path);

// The program that has loaded the engine.
KivBasResult SetupGetProgramPath(KivBasString& path);
KivBasResult SetupGetProgramFolder(KivBasString& folder);

// Deletes the temporary folder, unless another setup, a newer engine or the run after a restart needs it. All setups
// share that folder, so only the one with the instance mutex may call this.
KivBasResult SetupApiCleanupTempBase(KivSetupVariables& variables);
