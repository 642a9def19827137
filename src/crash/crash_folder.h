#pragma once

#include "base/paths/path_combine.h"
#include "log/deliverable.h"
#include "system/folders/known_folders.h"

// Where the dump tool leaves its files: beside the user's logs. The folder may not exist.
inline KivBasResult KivFmwGetCrashFolder(KivBasString& folder) {
  KivBasString application_data;
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kLocalAppData, application_data));
  return KivBasPathCombine(application_data, kLogSetupFolderName, folder);
}
