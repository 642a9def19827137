#pragma once

#include "base/result.h"
#include "base/text/string_view.h"

// Whether products may be installed there: a well-formed path of at most 200 characters on a local fixed disk, whose
// folders that are there already no one but the Administrators, SYSTEM, TrustedInstaller and the current user may
// rename or delete (KIV_E_SETUP_PATH_INVALID otherwise). A refusal is one of the KIV_E_SETUP_PATH codes, or the
// failure of asking about the drive.
KivBasResult SetupValidateInstallPath(KivBasStringView path);

// The setup deletes its own folder whole when the last product goes. So a base whose folder of that name holds
// something that the setup has not put there gives KIV_E_SETUP_PATH_INVALID.
KivBasResult SetupCheckSetupFolderIsOurs(KivBasStringView base_folder);

// True for \\server\share, \\.\C:\x and \\?\UNC\server\share, but not for \\?\C:\x.
bool SetupIsUncPathText(KivBasStringView path);
// Also true for a path on a drive that is mapped to a share.
bool SetupIsUncPath(KivBasStringView path);
