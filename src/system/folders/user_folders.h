#pragma once

#include "base/text/string.h"
#include "system/folders/known_folders.h"

class KivBasRegKey;

// A user's two application data folders.
struct KivBasAppDataFolders {
  KivBasString roaming;
  KivBasString local;
};

// Both give the folder as it is stored, with its environment references.
KivBasResult KivBasGetUserProfileDirectory(KivBasStringView user_sid, KivBasString& directory);
KivBasResult KivBasGetCurrentUserProfileDirectory(KivBasString& directory);

// Only the two application data folders differ from the caller's own. BAS_E_KEY_NOT_FOUND when the user is not logged
// on.
KivBasResult KivBasGetUserKnownFolder(KivBasFolderId id, KivBasStringView user_sid, KivBasStringBuffer path);

KivBasResult KivBasReadHiveAppDataFolders(KivBasRegKey& user_key, KivBasStringView profile,
                                          KivBasAppDataFolders& folders);

// Works also for a user who is not logged on, by loading the hive file for a moment. For that it switches the backup
// and restore privileges of the whole process on, and off afterwards.
KivBasResult KivBasReadUserHiveFolders(KivBasStringView user_sid, KivBasStringView profile,
                                       KivBasAppDataFolders& folders);
