#include "system/folders/product_directory.h"

#include "base/paths/path_combine.h"
#include "system/folders/user_folders.h"
#include "system/registry/key.h"

namespace {

using enum KivFmwProductDirectory;
using enum KivBasRegOptions;

// The version is appended to this one.
constexpr KivBasStringView kProductKey = L"SOFTWARE\\Kiv\\Kiv";
constexpr KivBasStringView kAdminKey = L"SOFTWARE\\KIV\\KivAdmin2014";

struct RegisteredDirectory {
  KivFmwProductDirectory kind;
  KivBasStringView key;
  KivBasStringView value;
  KivBasRegOptions view;
};

constexpr RegisteredDirectory kRegistered[] = {
    {kProgram, kProductKey, L"KivDir", kView32},
    {kAllUsersData, kProductKey, L"KivAllUsersDir", kView32},
    {kAdminCommon, kAdminKey, L"AdminCommonDir", kView32},
    {kAdminAllUsersData, kAdminKey, L"AdminAllUsersDir", kView32},
    {kAdminServer, kAdminKey, L"AdminServerInstDir", kView32},
    {kHubCommon, L"SOFTWARE\\Kiv\\Jyx", L"JyxCommonDir", kView64},
    {kFramework, L"SOFTWARE\\KIV\\Framework\\0", L"Dir", kView64},
    {kSetup, L"SOFTWARE\\KIV\\Setup\\", L"Dir", kView64},
};

KivBasResult ReadRegistered(const RegisteredDirectory& source, KivBasStringView version, KivBasString& folder) {
  KivBasString path;
  KIV_TRY(path.Concat(source.key, source.key == kProductKey ? version : KivBasStringView()));
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  KIV_TRY(key.ReadSubkeyString(path, source.value, KivBasRegViewIfAny(source.view), folder));
  // Made into a full path, the empty text would name the current folder.
  return folder.IsEmpty() ? BAS_E_PATH_NOT_FOUND : BAS_OK;
}

KivBasResult GetPerUser(KivBasFolderId id, KivBasStringView version, KivBasStringView user_sid, KivBasString& folder) {
  KIV_TRY(user_sid.IsEmpty() ? KivBasGetKnownFolder(id, folder) : KivBasGetUserKnownFolder(id, user_sid, folder));
  return folder.Append(L"\\Kiv", version);
}

KivBasResult GetFolder(KivFmwProductDirectory kind, KivBasStringView version, KivBasStringView user_sid,
                       KivBasString& folder) {
  if (kind == kUserAppData) return GetPerUser(KivBasFolderId::kAppData, version, user_sid, folder);
  if (kind == kUserLocalAppData) return GetPerUser(KivBasFolderId::kLocalAppData, version, user_sid, folder);
  if (kind == kAviData) return KivFmwGetProductDirectory(kAllUsersData, L"avi", L"2014", {}, folder);
  for (const RegisteredDirectory& source : kRegistered) {
    if (source.kind == kind) return ReadRegistered(source, version, folder);
  }
  return BAS_E_NOT_AVAILABLE;
}

}  // namespace

KivBasResult KivFmwGetProductDirectory(KivFmwProductDirectory kind, KivBasStringView sub_path, KivBasStringView version,
                                       KivBasStringView user_sid, KivBasString& directory) {
  directory.Clear();
  KivBasString folder;
  KIV_TRY(GetFolder(kind, version, user_sid, folder));
  if (!sub_path.IsEmpty()) KIV_TRY(KivBasPathCombine(folder, sub_path, folder));
  KIV_TRY(KivBasGetFullPath(folder, folder));
  directory = std::move(folder);
  return BAS_OK;
}
