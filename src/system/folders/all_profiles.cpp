#include "system/folders/all_profiles.h"

#include "base/paths/path_combine.h"
#include "system/files/attributes.h"
#include "system/files/wow64_redirection.h"
#include "system/folders/product_directory.h"
#include "system/folders/user_folders.h"
#include "system/identity/user_profiles.h"

namespace {

KivBasResult AddIfDirectory(KivBasStringView path, KivBasStringVector& folders) {
  return Succeeded(KivBasDirectoryExists(path)) ? folders.PushBack(path) : BAS_OK;
}

KivBasResult GetAllUsersFolder(KivBasStringView relative_path, KivBasStringView second_folder,
                               KivBasStringView product_version, KivBasString& folder) {
  if (!second_folder.IsEmpty() && !product_version.IsEmpty()) {
    return KivFmwGetProductDirectory(KivFmwProductDirectory::kAllUsersData, relative_path, product_version, {}, folder);
  }
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kCommonAppData, folder));
  return KivBasPathAppendComponent(relative_path, folder);
}

KivBasResult AddWithUser(const KivBasStringVector& paths, KivBasStringView user_sid,
                         KivBasVector<KivBasProfileFolder>& folders) {
  for (const KivBasString& path : paths) {
    KivBasProfileFolder folder;
    KIV_TRY(folder.path.Assign(path));
    KIV_TRY(folder.user_sid.Assign(user_sid));
    KIV_TRY(folders.PushBack(std::move(folder)));
  }
  return BAS_OK;
}

KivBasResult AddFoldersOfProfile(KivBasUserProfileEnumerator& profiles, KivBasStringView relative_path,
                                 KivBasStringView second_folder, KivBasVector<KivBasProfileFolder>& folders) {
  KivBasStringPair profile;
  KIV_TRY(profiles.Next(profile));
  KivBasAppDataFolders app_data;
  KIV_TRY(KivBasReadUserHiveFolders(profile.first, profile.second, app_data));
  KivBasStringVector paths;
  KivBasResult added = KivBasAddProfileFolderCandidates(app_data.local, relative_path, second_folder, paths);
  if (Succeeded(added)) added = KivBasAddProfileFolderCandidates(app_data.roaming, relative_path, second_folder, paths);
  KIV_TRY(AddWithUser(paths, profile.first, folders));
  return added;
}

}  // namespace

KivBasResult KivBasCollectFolderInAllProfiles(KivBasStringView relative_path, KivBasStringView second_folder,
                                              KivBasStringView product_version, KivBasStringVector& folders) {
  KivBasVector<KivBasProfileFolder> found;
  KIV_TRY(KivBasCollectFolderInAllProfiles(relative_path, second_folder, product_version, found));
  for (KivBasProfileFolder& folder : found) KIV_TRY(folders.PushBack(std::move(folder.path)));
  return BAS_OK;
}

KivBasResult KivBasCollectFolderInAllProfiles(KivBasStringView relative_path, KivBasStringView second_folder,
                                              KivBasStringView product_version,
                                              KivBasVector<KivBasProfileFolder>& folders) {
  KivBasString for_all_users;
  if (Succeeded(GetAllUsersFolder(relative_path, second_folder, product_version, for_all_users))) {
    KivBasStringVector paths;
    KIV_TRY(AddIfDirectory(for_all_users, paths));
    KIV_TRY(AddWithUser(paths, {}, folders));
  }
  KivBasOwnerPtr<KivBasUserProfileEnumerator> profiles;
  KivBasResult more = KivBasCreateUserProfileEnumerator(profiles);
  for (; Succeeded(more); more = profiles->MoveNext()) {
    (void)AddFoldersOfProfile(*profiles, relative_path, second_folder, folders);
  }
  return more == BAS_E_NO_MORE_ITEMS ? BAS_OK : more;
}

KivBasResult KivBasAddProfileFolderCandidates(KivBasStringView base, KivBasStringView relative_path,
                                              KivBasStringView second_folder, KivBasStringVector& folders) {
  if (base.IsEmpty()) return BAS_OK;
  for (KivBasStringView middle : {KivBasStringView(L"Kiv"), second_folder}) {
    KivBasString candidate;
    KIV_TRY(KivBasPathJoin({base, middle, relative_path}, candidate));
    KIV_TRY(KivBasAddExistingDirectory(candidate, folders));
  }
  return BAS_OK;
}

KivBasResult KivBasAddExistingDirectory(KivBasStringView path, KivBasStringVector& folders) {
  KIV_TRY(AddIfDirectory(path, folders));
  if (!KivBasWow64FsRedirection().IsActive()) return BAS_OK;
  KivBasString mapped;
  const KivBasResult result = KivBasMapNativeSystemPath(path, mapped);
  return result == BAS_OK ? AddIfDirectory(mapped, folders) : BAS_OK;
}
