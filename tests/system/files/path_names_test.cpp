/*
 * Tests how paths and names are converted: DOS paths to NT paths, the choice of temporary folder
 * and names, short names to long ones, and system folder paths under WOW64 redirection. Several
 * tests depend on process or thread state, namely the current directory, environment variables and
 * the redirection setting, so they set it themselves and check or restore it around their work.
 */
#include <regex>
#include <set>

#include "base/text/text_compare.h"
#include "system/files/attributes.h"
#include "system/files/long_path.h"
#include "system/files/nt_path.h"
#include "system/files/temp_names.h"
#include "system/files/wow64_redirection.h"
#include "system/folders/known_folders.h"
#include "tests/support/environment_variable.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

namespace {

// Relative and drive-less paths resolve against the current directory, so the fixture fixes it at
// C:\windows and puts the old one back afterwards. The setting belongs to the whole process.
class NtPath : public testing::Test {
 protected:
  NtPath() {
    GetCurrentDirectoryW(MAX_PATH, previous_);
    SetCurrentDirectoryW(L"C:\\windows");
  }
  ~NtPath() override { SetCurrentDirectoryW(previous_); }

 private:
  wchar_t previous_[MAX_PATH] = {};
};

TEST_F(NtPath, ConvertsEveryForm) {
  const std::wstring deep = std::wstring(200, L'a') + L'\\' + std::wstring(200, L'b');
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"C:\\dir\\file.txt", L"\\??\\C:\\dir\\file.txt"},
      {L"C:/dir//x/../file", L"\\??\\C:\\dir\\file"},
      {L"C:\\..\\..\\file", L"\\??\\C:\\file"},
      {L"C:\\..\\D:\\file", L"\\??\\C:\\D:\\file"},
      {L"C:\\", L"\\??\\C:\\"},
      {L"\\dir\\file", L"\\??\\C:\\dir\\file"},
      {L"/", L"\\??\\C:\\"},
      {L"dir\\file", L"\\??\\C:\\windows\\dir\\file"},
      {L"\\\\server\\share\\file", L"\\??\\UNC\\server\\share\\file"},
      {L"//server/share/file", L"\\??\\UNC\\server\\share\\file"},
      {L"\\\\?\\C:\\dir", L"\\??\\C:\\dir"},
      {L"\\\\.\\pipe\\name", L"\\??\\pipe\\name"},
      {L"\\??\\C:\\a\\..", L"\\??\\C:\\a\\.."},
      {L"\\Device\\Null", L"\\Device\\Null"},
      {L"\\device\\Null", L"\\??\\C:\\device\\Null"},
      {L"C:\\" + deep, L"\\??\\C:\\" + deep},
      {L"\\\\server\\share\\" + deep, L"\\??\\UNC\\server\\share\\" + deep},
  };
  for (const auto& [path, expected] : cases) {
    KivBasUnicodeString nt_path;
    EXPECT_OK(BasDosPathToNtPath(path, nt_path)) << path;
    EXPECT_EQ(ToStd(nt_path.View()), expected) << path;
  }
}

TEST_F(NtPath, RefusesWhatNamesNoFileAndKeepsItsOutput) {
  KivBasUnicodeString nt_path;
  // The view covers 7 characters, C:\kept, and no terminator follows them, so the conversion has
  // to go by the length.
  ASSERT_OK(BasDosPathToNtPath(KivBasStringView(L"C:\\kept and more", 7), nt_path));
  EXPECT_EQ(BasDosPathToNtPath({}, nt_path), BAS_E_INVALIDARG);
  EXPECT_EQ(BasDosPathToNtPath(KivBasStringView(L"C:\\a\0b", 6), nt_path), BAS_E_INVALIDARG);
  EXPECT_EQ(BasDosPathToNtPath(L"", nt_path), BAS_E_PATH_NOT_FOUND);
  // The 40,007 characters take 80,014 bytes, more than the 16-bit byte length of a UNICODE_STRING
  // can express.
  EXPECT_EQ(BasDosPathToNtPath(L"\\??\\C:\\" + std::wstring(40000, L'a'), nt_path), BAS_E_BAD_LENGTH);
  // None of the four refusals above may have touched the earlier result.
  EXPECT_EQ(ToStd(nt_path.View()), L"\\??\\C:\\kept");
}

TEST(TempNames, TakeTheFirstVariableThatHasAValue) {
  EnvironmentVariable tmp(L"TMP", L"C:\\a\\..\\first");
  EnvironmentVariable temp(L"TEMP", L"C:\\second");
  EnvironmentVariable profile(L"USERPROFILE", L"C:\\third");
  KivBasString directory;
  for (auto [expected, variable] : {std::pair{L"C:\\first", &tmp}, {L"C:\\second", &temp}, {L"C:\\third", &profile}}) {
    EXPECT_OK(KivBasGetTempDirectoryToBuffer(directory));
    EXPECT_EQ(directory, expected);
    // Each round takes away the variable that has just won, so the next one in order must win. TMP
    // is set to empty instead of null, which shows that an empty value is passed over as well.
    variable->Set(variable == &tmp ? L"" : nullptr);
  }
  EXPECT_EQ(KivBasGetTempDirectoryToBuffer(directory), BAS_E_PATH_NOT_FOUND);

  tmp.Set(L"C:\\four");
  // C:\four has 7 characters and needs an eighth place for the terminator, so this array is one
  // short.
  wchar_t array[7];
  KivBasTextBuffer small(array);
  size_t needed = 0;
  EXPECT_EQ(KivBasGetTempDirectory(small, &needed), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, 8u);
}

TEST(TempNames, AreRandomGuids) {
  // The fixed 4 and the choice of 8, 9, a or b are the version and variant marks of a random GUID.
  const std::wregex form(L"kiv-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.tmp");
  std::set<std::wstring> names;
  KivBasString name;
  for (int round = 0; round < 20; ++round) {
    ASSERT_OK(KivBasTempFileNameToBuffer(name));
    EXPECT_TRUE(std::regex_match(name.CStr(), form)) << name.CStr();
    EXPECT_TRUE(names.insert(name.CStr()).second);
  }
}

TEST(LongPath, ReplacesShortNamesAndKeepsTheRest) {
  const ScratchFolder scratch;
  const std::wstring file = scratch.Write(L"A long folder name\\Sub\\A long file name.text");
  wchar_t short_path[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameW(file.c_str(), short_path, MAX_PATH), 0u);
  // If the volume makes no short names, both paths are equal and the first case would prove
  // nothing, so the test stops here.
  ASSERT_NE(short_path, file);

  // SUB takes its case from the disk and the doubled backslash shrinks to one, but from the first
  // missing component on the text is kept, even its parent step. S* is not expanded, although Sub
  // would match it.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {short_path, file},
      {scratch / L"A long folder name\\SUB\\\\missing\\..\\", scratch / L"A long folder name\\Sub\\missing\\..\\"},
      {scratch / L"A long folder name\\S*", scratch / L"A long folder name\\S*"},
      {L"\\no such\\folder", L"\\no such\\folder"},
      {L"C:\\WINDOWS/fonts", L"C:\\WINDOWS/fonts"},
      {L"C:\\", L"C:\\"},
  };
  KivBasString rebuilt;
  for (const auto& [path, expected] : cases) {
    EXPECT_OK(KivBasPathResolveLongNameToBuffer(path, rebuilt)) << path;
    EXPECT_EQ(ToStd(rebuilt), expected);
  }
  EXPECT_EQ(KivBasPathRebuildFromDisk(L"", rebuilt), BAS_E_INVALIDARG);
}

TEST(Wow64Redirection, ShowsTheNativeSystemFolderUntilItEnds) {
  // Only the native system folder has this library.
  const auto sees_native_folder = [] { return KivBasFileExists(L"C:\\windows\\system32\\wow64.dll") == BAS_OK; };
  // This holds only in a 32-bit process on 64-bit Windows, where system32 is redirected.
  EXPECT_FALSE(sees_native_folder());
  {
    KivBasWow64FsRedirection redirection;
    ASSERT_OK(redirection.Disable());
    EXPECT_TRUE(sees_native_folder());
    {
      KivBasWow64FsRedirection inner;
      ASSERT_OK(inner.Disable());
      // Enabling through the inner object restores redirection although the outer one has turned
      // it off. When the inner scope ends, the outer state must be back.
      ASSERT_OK(inner.Enable());
      EXPECT_FALSE(sees_native_folder());
    }
    EXPECT_TRUE(sees_native_folder());
  }
  EXPECT_FALSE(sees_native_folder());
}

TEST(Wow64Redirection, MapsOnlyPathsBelowTheNativeSystemFolder) {
  ASSERT_OK(KivBasKnownFolders::InitOnce());
  wchar_t folder[MAX_PATH] = {};
  ASSERT_NE(GetSystemWow64DirectoryW(folder, MAX_PATH), 0u);
  KivBasString mapped;
  EXPECT_OK(KivBasMapNativeSystemPath(L"c:\\Windows\\System32\\drivers\\etc", mapped));
  EXPECT_TRUE(KivBasEqualsNoCase(mapped, folder + std::wstring(L"\\DRIVERS\\ETC"))) << mapped.CStr();
  // The name system32x merely begins like the system folder, so the match has to end at a
  // component boundary. The path is still handed back, unchanged, with a success code of its own.
  EXPECT_EQ(KivBasMapNativeSystemPath(L"C:\\windows\\system32x\\a", mapped), BAS_S_ALREADY_PRESENT);
  EXPECT_EQ(mapped, L"C:\\windows\\system32x\\a");
}

}  // namespace
