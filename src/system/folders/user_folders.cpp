#include "system/folders/user_folders.h"

#include "base/object/scope_guard.h"
#include "base/paths/path_combine.h"
#include "system/files/attributes.h"
#include "system/folders/shell_folders.h"
#include "system/identity/user_profiles.h"
#include "system/process/current_user.h"
#include "system/security/token.h"

namespace {

constexpr KivBasStringView kLoadedHivePrefix = L"kiv_folderlite_";

KivBasResult ReadProfileDirectory(KivBasStringView user_sid, KivBasRegOptions view, KivBasString& directory) {
  KivBasString path;
  KIV_TRY(path.Concat(kKivBasProfileListKey, L'\\', user_sid));
  return KivBasRegKey(HKEY_LOCAL_MACHINE).ReadSubkeyString(path, kKivBasProfilePathValue, view, directory);
}

KivBasResult ReadLoadedHive(KivBasStringView key_name, KivBasStringView profile, KivBasAppDataFolders& folders) {
  KivBasRegKey hive(HKEY_USERS);
  KIV_TRY(hive.Open(key_name));
  return KivBasReadHiveAppDataFolders(hive, profile, folders);
}

KivBasResult ReadHiveFile(KivBasStringView user_sid, KivBasStringView profile, KivBasAppDataFolders& folders) {
  KivBasString key_name;
  KIV_TRY(key_name.Concat(kLoadedHivePrefix, user_sid));
  KivBasRegKey users(HKEY_USERS);
  for (const wchar_t* file_name : {L"ntuser.dat", L"ntuser.man"}) {
    KivBasString file;
    KIV_TRY(KivBasPathCombine(profile, file_name, file));
    if (Failed(KivBasFileExists(file)) || Failed(users.LoadHive(file, key_name))) continue;
    const KivBasResult result = ReadLoadedHive(key_name, profile, folders);
    users.UnloadHive(key_name);
    return result;
  }
  return BAS_E_FILE_NOT_FOUND;
}

}  // namespace

KivBasResult KivBasGetUserProfileDirectory(KivBasStringView user_sid, KivBasString& directory) {
  return ReadProfileDirectory(user_sid, KivBasRegOptions::kDefaultView, directory);
}

KivBasResult KivBasGetCurrentUserProfileDirectory(KivBasString& directory) {
  KivBasString sid;
  KIV_TRY(KivBasGetCurrentUserSidText(sid));
  return ReadProfileDirectory(sid, KivBasRegViewIfAny(KivBasRegOptions::kView64), directory);
}

KivBasResult KivBasGetUserKnownFolder(KivBasFolderId id, KivBasStringView user_sid, KivBasStringBuffer path) {
  KivBasString profile;
  KIV_TRY(KivBasGetUserProfileDirectory(user_sid, profile));
  if (profile.IsEmpty()) return BAS_E_PATH_NOT_FOUND;
  KivBasRegKey user(HKEY_USERS);
  KIV_TRY(user.Open(user_sid));
  if (id != KivBasFolderId::kAppData && id != KivBasFolderId::kLocalAppData) return KivBasGetKnownFolder(id, path);

  const KivBasStringView name = id == KivBasFolderId::kAppData ? kKivBasAppDataValue : kKivBasLocalAppDataValue;
  KivBasString folder;
  KIV_TRY(KivBasReadShellFolder(user, profile, name, KivBasRegOptions::kDefaultView, folder));
  return folder.IsEmpty() ? BAS_E_PATH_NOT_FOUND : path.Assign(folder);
}

KivBasResult KivBasReadHiveAppDataFolders(KivBasRegKey& user_key, KivBasStringView profile,
                                          KivBasAppDataFolders& folders) {
  constexpr auto kView = KivBasRegOptions::kDefaultView;
  KIV_TRY(KivBasReadShellFolder(user_key, profile, kKivBasAppDataValue, kView, folders.roaming));
  return KivBasReadShellFolder(user_key, profile, kKivBasLocalAppDataValue, kView, folders.local);
}

KivBasResult KivBasReadUserHiveFolders(KivBasStringView user_sid, KivBasStringView profile,
                                       KivBasAppDataFolders& folders) {
  if (KivBasRegKey user(HKEY_USERS); Succeeded(user.Open(user_sid))) {
    return KivBasReadHiveAppDataFolders(user, profile, folders);
  }
  const KivBasScopeGuard drop_privileges([] {
    (void)KivBasEnableUserPrivilege(KivBasPrivilege::kRestore, KivBasPrivilegeState::kDisabled);
    (void)KivBasEnableUserPrivilege(KivBasPrivilege::kBackup, KivBasPrivilegeState::kDisabled);
  });
  KIV_TRY(KivBasEnableUserPrivilege(KivBasPrivilege::kBackup, KivBasPrivilegeState::kEnabled));
  KIV_TRY(KivBasEnableUserPrivilege(KivBasPrivilege::kRestore, KivBasPrivilegeState::kEnabled));
  return ReadHiveFile(user_sid, profile, folders);
}
