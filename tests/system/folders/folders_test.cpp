#include "base/native/windows.h"

#include <shlobj.h>

#include <vector>

#include "base/text/text_compare.h"
#include "system/folders/all_profiles.h"
#include "system/folders/product_directory.h"
#include "system/folders/shell_folders.h"
#include "system/folders/user_folders.h"
#include "system/identity/user_profiles.h"
#include "system/security/token.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scratch_key.h"

namespace {

using enum KivBasFolderId;

const std::wstring kExpandable = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const std::wstring kPlain = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const std::wstring kOtherSid = L"S-1-5-21-7-7-7-7";

std::wstring Folder(KivBasFolderId id) {
  KivBasString path;
  EXPECT_OK(KivBasGetKnownFolder(id, path)) << static_cast<int>(id);
  return ToStd(path);
}

class Folders : public testing::Test {
 protected:
  Folders() {
    EXPECT_OK(KivBasKnownFolders::InitOnce());
    other_user_.SetText(L"", L"ProfileImagePath", profile_.path());
  }

  ScratchFolder profile_;
  ScratchKey other_user_{HKEY_LOCAL_MACHINE, ToStd(kKivBasProfileListKey) + L"\\" + kOtherSid};
};

TEST_F(Folders, AreThoseOfTheShell) {
  const std::pair<KivBasFolderId, int> shell_ids[] = {
      {kUserProfile, CSIDL_PROFILE},
      {kDesktop, CSIDL_DESKTOPDIRECTORY},
      {kAppData, CSIDL_APPDATA},
      {kSystem32Bit, CSIDL_SYSTEMX86},
      {kSystemNative, CSIDL_SYSTEM},
      {kWindows, CSIDL_WINDOWS},
      {kProgramFiles, CSIDL_PROGRAM_FILES},
      {kProgramFiles32, CSIDL_PROGRAM_FILESX86},
      {kCommonFiles, CSIDL_PROGRAM_FILES_COMMON},
      {kCommonFiles32, CSIDL_PROGRAM_FILES_COMMONX86},
      {kCommonStartup, CSIDL_COMMON_STARTUP},
      {kStartup, CSIDL_STARTUP},
      {kPersonal, CSIDL_PERSONAL},
      {kCommonDocuments, CSIDL_COMMON_DOCUMENTS},
      {kCommonAppData, CSIDL_COMMON_APPDATA},
      {kLocalAppData, CSIDL_LOCAL_APPDATA},
  };
  for (const auto& [id, shell_id] : shell_ids) {
    wchar_t expected[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, shell_id, nullptr, SHGFP_TYPE_CURRENT, expected), S_OK);
    EXPECT_PRED2(KivBasEqualsNoCase, Folder(id), std::wstring(expected));
  }
  EXPECT_EQ(Folder(kProgramFilesNative), L"C:\\Program Files");
  EXPECT_EQ(Folder(kCommonFilesNative), L"C:\\Program Files\\Common Files");
  EXPECT_EQ(Folder(kSystemDrive), L"C:");
  wchar_t ntdll[MAX_PATH];
  GetModuleFileNameW(GetModuleHandleW(L"ntdll.dll"), ntdll, MAX_PATH);
  EXPECT_EQ(Folder(kProcessSystem) + L"\\ntdll.dll", ntdll);

  KivBasString path;
  EXPECT_EQ(KivBasGetKnownFolder(kReserved, path), BAS_E_PATH_NOT_FOUND);
  EXPECT_EQ(KivBasGetKnownFolder(KivBasFolderId{22}, path), BAS_E_INVALIDARG);
}

TEST_F(Folders, AShellFolderComesFromTheFirstSourceThatHasIt) {
  const ScratchKey hive(HKEY_CURRENT_USER, L"Software\\KivFolderTest");
  KivBasRegKey user(HKEY_CURRENT_USER);
  ASSERT_OK(user.Open(hive.path()));
  const auto read = [&](const wchar_t* name, KivBasResult expected = BAS_OK) {
    KivBasString folder;
    EXPECT_EQ(KivBasReadShellFolder(user, L"%SystemDrive%\\Ann", name, KivBasRegOptions::kDefaultView, folder),
              expected);
    return ToStd(folder);
  };
  EXPECT_EQ(read(L"Unknown", BAS_E_KEY_NOT_FOUND), L"");
  EXPECT_EQ(read(L"Common AppData"), Folder(kCommonAppData));
  EXPECT_EQ(read(L"Local AppData"), L"C:\\Ann\\AppData\\Local");
  hive.SetText(kPlain, L"AppData", L"%OS%\\plain");
  hive.SetText(kExpandable, L"AppData", L"");
  EXPECT_EQ(read(L"AppData"), L"%OS%\\plain");
  hive.SetText(kExpandable, L"AppData", L"%USERPROFILE%\\%OS%", REG_EXPAND_SZ);
  EXPECT_EQ(read(L"AppData"), L"C:\\Ann\\Windows_NT");
}

TEST_F(Folders, TheHiveOfAUserWhoIsNotLoggedOnIsLoadedForAMoment) {
  KivBasString path;
  KivBasAppDataFolders folders;
  EXPECT_EQ(KivBasGetUserKnownFolder(kAppData, kOtherSid, path), BAS_E_KEY_NOT_FOUND);
  EXPECT_EQ(KivBasReadUserHiveFolders(kOtherSid, profile_.path(), folders), BAS_E_FILE_NOT_FOUND);

  const ScratchKey source(HKEY_CURRENT_USER, L"Software\\KivHiveTest");
  source.SetText(kExpandable, L"AppData", L"%USERPROFILE%\\roams");
  source.SetText(kExpandable, L"Local AppData", L"%USERPROFILE%\\stays");
  ASSERT_OK(KivBasEnableUserPrivilege(KivBasPrivilege::kBackup, KivBasPrivilegeState::kEnabled));
  ASSERT_EQ(RegSaveKeyW(source.handle(), (profile_ / L"ntuser.man").c_str(), nullptr), 0);

  ASSERT_OK(KivBasReadUserHiveFolders(kOtherSid, profile_.path(), folders));
  EXPECT_EQ(folders.roaming, profile_ / L"roams");
  EXPECT_EQ(folders.local, profile_ / L"stays");
  EXPECT_FALSE(KivBasRegKey(HKEY_USERS).SubkeyExists(L"kiv_folderlite_" + kOtherSid));
  EXPECT_EQ(RegSaveKeyW(source.handle(), (profile_ / L"again").c_str(), nullptr), ERROR_PRIVILEGE_NOT_HELD);
}

TEST_F(Folders, ACollectionListsAllUsersThenLocalThenRoamingFolders) {
  const ScratchKey hive(HKEY_USERS, kOtherSid);
  hive.SetText(kPlain, L"AppData", profile_ / L"roams");
  hive.SetText(kPlain, L"Local AppData", profile_ / L"stays");
  const ScratchKey product(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kiv\\Kiv2014", KEY_WOW64_32KEY);
  product.SetText(L"", L"KivAllUsersDir", profile_ / L"all");
  const std::vector expected{profile_.MakeFolder(L"all\\log"), profile_.MakeFolder(L"stays\\Kiv\\log"),
                             profile_.MakeFolder(L"stays\\Kiv2014\\log"), profile_.MakeFolder(L"roams\\Kiv2014\\log")};
  const std::wstring without_second = profile_.MakeFolder(L"roams\\log");
  const auto collect = [](const wchar_t* second, const wchar_t* version) {
    KivBasStringVector folders;
    EXPECT_OK(KivBasCollectFolderInAllProfiles(L"log", second, version, folders));
    std::vector<std::wstring> paths;
    for (const KivBasString& folder : folders) paths.push_back(ToStd(folder));
    return paths;
  };
  EXPECT_EQ(collect(L"Kiv2014", L"2014"), expected);
  EXPECT_EQ(collect(L"", L""), (std::vector{expected[1], without_second}));

  KivBasStringVector folders;
  EXPECT_OK(KivBasAddProfileFolderCandidates(L"", L"", L"C:\\windows", folders));
  EXPECT_TRUE(folders.IsEmpty());
  KivBasString path;
  EXPECT_OK(KivFmwGetProductDirectory(KivFmwProductDirectory::kUserLocalAppData, L"", L"2014", kOtherSid, path));
  EXPECT_EQ(path, profile_ / L"stays\\Kiv2014");
}

TEST_F(Folders, EachProductFolderIsReadFromItsOwnView) {
  using enum KivFmwProductDirectory;
  const ScratchKey x86(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kiv", KEY_WOW64_32KEY);
  const ScratchKey x64(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kiv", KEY_WOW64_64KEY);
  x86.SetText(L"Kiv2015", L"KivDir", L"C:\\a\\..\\program");
  x86.SetText(L"Kiv2014", L"KivAllUsersDir", L"C:\\data");
  x86.SetText(L"KivAdmin2014", L"AdminServerInstDir", L"C:\\server");
  x86.SetText(L"KivAdmin2014", L"AdminCommonDir", L"");
  x86.SetText(L"Jyx", L"JyxCommonDir", L"C:\\in the wrong view");
  x64.SetText(L"Framework\\0", L"Dir", L"C:\\framework");
  x64.SetText(L"Setup", L"Dir", L"C:\\setup\\");
  const struct {
    KivFmwProductDirectory kind;
    KivBasResult result;
    std::wstring directory;
  } cases[] = {
      {kProgram, BAS_OK, L"C:\\program\\sub"},    {kAviData, BAS_OK, L"C:\\data\\avi\\sub"},
      {kAdminServer, BAS_OK, L"C:\\server\\sub"}, {kFramework, BAS_OK, L"C:\\framework\\sub"},
      {kSetup, BAS_OK, L"C:\\setup\\sub"},        {kUserAppData, BAS_OK, Folder(kAppData) + L"\\Kiv2015\\sub"},
      {kAllUsersData, BAS_E_FILE_NOT_FOUND, L""}, {kAdminCommon, BAS_E_PATH_NOT_FOUND, L""},
      {kHubCommon, BAS_E_KEY_NOT_FOUND, L""},     {KivFmwProductDirectory{11}, BAS_E_NOT_AVAILABLE, L""},
  };
  KivBasString directory;
  for (const auto& expected : cases) {
    EXPECT_EQ(KivFmwGetProductDirectory(expected.kind, L"sub", L"2015", L"", directory), expected.result);
    EXPECT_EQ(directory, expected.directory);
  }
}

}  // namespace
