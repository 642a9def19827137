#include "engine/products/install_path.h"

#include <string>

#include "api/results.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::string_literals;

void ExpectAll(KivBasResult expected, std::initializer_list<std::wstring> paths) {
  for (const std::wstring& path : paths) EXPECT_EQ(SetupValidateInstallPath(path), expected) << path;
}

TEST(InstallPath, AcceptsFoldersOnALocalDisk) {
  ExpectAll(BAS_OK, {LR"(C:\Program Files (x86)\Kiv)", LR"(c:\kiv\)", LR"(C:\)", L"C:\\\u00C4\u4E2D\\console",
                     L"C:\\" + std::wstring(197, L'x')});
}

TEST(InstallPath, RefusesWhatIsNotRootedOnALocalDisk) {
  ExpectAll(KIV_E_SETUP_PATH_NOT_LOCAL, {L"Program Files", LR"(\Kiv)", L"C:", L"C:Kiv", LR"(\\server\share\Kiv)",
                                         LR"(\\.\C:\x)", LR"(\\?\C:\x)", LR"(\\?\UNC\server\share)"});
}

TEST(InstallPath, RefusesMalformedPaths) {
  ExpectAll(KIV_E_SETUP_PATH_INVALID,
            {L"", LR"(C:\Kiv\..\x)", LR"(C:\.)", LR"(C:\Kiv\con)", LR"(C:\a|b)", LR"(C:\a"b)", LR"(C:\a:stream)",
             LR"(C:\a\\b)", LR"(C:\a/b)", L"C:/a", L"C:\\a\tb", L"C:\\a\nb", L"C:\\a\0b"s});
  // Windows drops the dots and blanks that end a name, and would name another folder than the one recorded.
  ExpectAll(KIV_E_SETUP_PATH_INVALID,
            {LR"(C:\Kiv.)", LR"(C:\Kiv )", LR"(C:\Kiv\ .)", LR"(C:\Kiv\x\ )", LR"(C:\Kiv..\x)"});
  ExpectAll(KIV_E_SETUP_PATH_TOO_LONG, {L"C:\\" + std::wstring(198, L'x')});
}

// The setup's record, its repair copies and the machine id's store lie there. The common application data itself, and
// other folders in it, are no more the setup's than any.
TEST(InstallPath, RefusesTheFoldersOfTheSetupsOwnData) {
  ExpectAll(KIV_E_SETUP_PATH_INVALID,
            {LR"(C:\ProgramData\Kiv)", LR"(C:\ProgramData\Kiv\Setup)", LR"(c:\programdata\KIV\)",
             LR"(C:\ProgramData\Kiv\Setup\runtime)", LR"(C:\ProgramData\Common Files)"});
  ExpectAll(BAS_OK, {LR"(C:\ProgramData)", LR"(C:\ProgramData\Apps)", LR"(C:\ProgramData\Kivx)"});
}

TEST(InstallPath, AMissingDriveKeepsTheFailureOfTheQuery) {
  const KivBasResult result = SetupValidateInstallPath(LR"(Q:\Kiv)");
  EXPECT_TRUE(Failed(result));
  EXPECT_NE(result, KIV_E_SETUP_PATH_NOT_LOCAL);
  EXPECT_NE(result, KIV_E_SETUP_PATH_INVALID);
}

TEST(InstallPath, RefusesABaseWhoseSetupFolderIsSomebodyElses) {
  ScratchFolder base;
  EXPECT_OK(SetupCheckSetupFolderIsOurs(base / L"missing"));
  base.MakeFolder(L"Setup");
  EXPECT_OK(SetupCheckSetupFolderIsOurs(base / L""));
  base.Write(L"Setup\\thesis.doc", "the only copy");
  EXPECT_EQ(SetupCheckSetupFolderIsOurs(base / L""), KIV_E_SETUP_PATH_INVALID);
  base.Write(L"Setup\\kivsetupapix.dll", "left by a run that was killed");
  EXPECT_OK(SetupCheckSetupFolderIsOurs(base / L""));
  base.Write(L"Setup\\package.cfg", "a copy of the package");
  EXPECT_EQ(SetupCheckSetupFolderIsOurs(base / L""), KIV_E_SETUP_PATH_INVALID);
}

TEST(InstallPath, KnowsUncTexts) {
  for (const auto path : {LR"(\\s\x)", LR"(\\.\C:\x)", LR"(\\?\unc\s\x)", LR"(\\)"})
    EXPECT_TRUE(SetupIsUncPathText(path));
  for (const auto path : {LR"(\\?\C:\x)", LR"(\)", LR"(C:\x)"}) EXPECT_FALSE(SetupIsUncPathText(path));
}

}  // namespace
