#include <set>
#include <string>

#include "system/files/whole_file.h"
#include "system/files/write_without_links.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

namespace {

class WholeFile : public testing::Test {
 protected:
  // The names in a folder, which shows whether a temporary file was left.
  std::set<std::wstring> NamesIn(const std::wstring& folder) const {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    EXPECT_NE(search, INVALID_HANDLE_VALUE);
    do {
      if (found.cFileName != std::wstring(L".") && found.cFileName != std::wstring(L".."))
        names.insert(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  ScratchFolder scratch;
};

TEST_F(WholeFile, ACopyWhoseSourceFailsHalfwayLeavesTheOldTargetAndNoTemporaryFile) {
  const std::wstring target = scratch.Write(L"to\\a.dll", "old, and longer than the new");
  KivBasCheckedFolder folder;
  ASSERT_OK(folder.Open(scratch / L"to"));
  // A pipe whose writer ends after its first bytes fails the read that follows them.
  HANDLE reader = nullptr, writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writer, "new", 3, &written, nullptr));
  CloseHandle(writer);
  EXPECT_TRUE(Failed(KivBasCopyOpenFileWhole(reader, 100 * 1024, folder, L"a.dll", KivBasIfExists::kReplace)));
  CloseHandle(reader);
  EXPECT_EQ(scratch.Read(L"to\\a.dll"), "old, and longer than the new");
  EXPECT_EQ(NamesIn(scratch / L"to"), std::set<std::wstring>{L"a.dll"});

  const std::wstring source = scratch.Write(L"from\\a.dll", std::string(200 * 1024, 'n'));
  ASSERT_OK(KivBasCopyFileWithoutLinks(source, target, KivBasIfExists::kReplace));
  EXPECT_TRUE(scratch.Read(L"to\\a.dll") == std::string(200 * 1024, 'n'));
  EXPECT_EQ(NamesIn(scratch / L"to"), std::set<std::wstring>{L"a.dll"});
}

TEST_F(WholeFile, OnlyACommitReplacesTheTarget) {
  const std::wstring target = scratch.Write(L"a.cfg", "old");
  {
    KivBasWholeFile file;
    ASSERT_OK(file.Begin(target, KivBasIfExists::kReplace));
    ASSERT_OK(file.stream().Write("new, and longer", 15));
    EXPECT_EQ(scratch.Read(L"a.cfg"), "old");
  }
  EXPECT_EQ(scratch.Read(L"a.cfg"), "old");
  EXPECT_EQ(NamesIn(scratch.path()), std::set<std::wstring>{L"a.cfg"});

  KivBasWholeFile refused;
  EXPECT_EQ(refused.Begin(target, KivBasIfExists::kFail), BAS_E_ALREADY_EXISTS);
  EXPECT_EQ(NamesIn(scratch.path()), std::set<std::wstring>{L"a.cfg"});

  // A read-only target is replaced too.
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  KivBasWholeFile file;
  ASSERT_OK(file.Begin(scratch / L"made\\a.cfg", KivBasIfExists::kFail));
  ASSERT_OK(file.stream().Write("made", 4));
  ASSERT_OK(file.Commit());
  ASSERT_OK(file.Begin(target, KivBasIfExists::kReplace));
  ASSERT_OK(file.stream().Write("new", 3));
  ASSERT_OK(file.Commit());
  EXPECT_EQ(scratch.Read(L"a.cfg"), "new");
  EXPECT_EQ(scratch.Read(L"made\\a.cfg"), "made");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::wstring>{L"a.cfg", L"made"}));
}

// Where the folder was there before its open, a file is written under a temporary name; in one that the open made,
// under its own, and one that is not committed is gone all the same.
TEST_F(WholeFile, InAFolderThatItsOpenMadeAFileIsWrittenUnderItsOwnName) {
  scratch.Write(L"there\\b.dll", "old");
  for (const wchar_t* name : {L"there", L"made"}) {
    const bool made = name == std::wstring(L"made");
    KivBasCheckedFolder folder;
    ASSERT_OK(folder.Open(scratch / name));
    EXPECT_EQ(folder.IsNew(), made) << name;
    for (const bool commits : {false, true}) {
      KivBasWholeFile file;
      ASSERT_OK(file.Begin(folder, L"a.dll", KivBasIfExists::kFail));
      ASSERT_OK(file.stream().Write("new", 3));
      EXPECT_EQ(NamesIn(scratch / name).contains(L"a.dll"), made) << name;
      if (commits) {
        ASSERT_OK(file.Commit());
      }
    }
    EXPECT_EQ(scratch.Read(std::wstring(name) + L"\\a.dll"), "new");
    // A name that is there already, as one that an earlier copy wrote, is replaced whole.
    KivBasWholeFile again;
    EXPECT_EQ(again.Begin(folder, L"a.dll", KivBasIfExists::kFail), BAS_E_ALREADY_EXISTS);
    ASSERT_OK(again.Begin(folder, L"a.dll", KivBasIfExists::kReplace));
    ASSERT_OK(again.stream().Write("newer", 5));
    EXPECT_EQ(scratch.Read(std::wstring(name) + L"\\a.dll"), "new");
    ASSERT_OK(again.Commit());
    EXPECT_EQ(scratch.Read(std::wstring(name) + L"\\a.dll"), "newer");
    const std::set<std::wstring> expected =
        made ? std::set<std::wstring>{L"a.dll"} : std::set<std::wstring>{L"a.dll", L"b.dll"};
    EXPECT_EQ(NamesIn(scratch / name), expected) << name;
  }
  KivBasCheckedFolder reopened;
  ASSERT_OK(reopened.Open(scratch / L"made"));
  EXPECT_FALSE(reopened.IsNew());
}

TEST_F(WholeFile, ATargetThatIsOpenStaysWholeForItsReader) {
  const std::wstring target = scratch.Write(L"a.cfg", "old");
  const std::wstring source = scratch.Write(L"source", "new");
  for (const DWORD share : {FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE}) {
    const HANDLE reader = CreateFileW(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const KivBasResult copied = KivBasCopyFileWithoutLinks(source, target, KivBasIfExists::kReplace);
    char read[8]{};
    DWORD count = 0;
    EXPECT_TRUE(ReadFile(reader, read, sizeof(read), &count, nullptr));
    EXPECT_EQ(std::string(read, count), "old") << share;
    CloseHandle(reader);
    EXPECT_EQ(scratch.Read(L"a.cfg"), Succeeded(copied) ? "new" : "old") << share;
    EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::wstring>{L"a.cfg", L"source"})) << share;
    scratch.Write(L"a.cfg", "old");
  }
}

}  // namespace
