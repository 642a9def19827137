#include <string>

#include "system/files/rename_onto.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

namespace {

// Windows refuses to rename onto a read-only file, which Wine does not: the renames here do as Windows does. Each
// counts its tries, and `refuse_all` stands for a target that is refused for another reason too.
class RenameOnto : public testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(folder.Open(scratch.MakeFolder(L"to"))); }

  KivBasResult Rename(const std::wstring& from, std::wstring_view to) {
    ++tries;
    const std::wstring target = scratch / (L"to\\" + std::wstring(to));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (refuse_all || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)))
      return BAS_E_ACCESS_DENIED;
    return MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? BAS_OK : KivBasLastError();
  }

  KivBasResult Move(const std::wstring& from, std::wstring_view to) {
    return KivBasRenameOnto(folder, KivBasStringView(to.data(), to.size()),
                            [this, &from, to] { return Rename(from, to); });
  }

  std::wstring WriteReadOnly(std::wstring_view name, std::string_view content) const {
    std::wstring path = scratch.Write(name, content);
    EXPECT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    return path;
  }

  bool IsReadOnly(std::wstring_view name) const {
    return GetFileAttributesW((scratch / name).c_str()) & FILE_ATTRIBUTE_READONLY;
  }

  ScratchFolder scratch;
  KivBasCheckedFolder folder;
  int tries = 0;
  bool refuse_all = false;
};

TEST_F(RenameOnto, ReplacesAReadOnlyFileAndTheNewOneKeepsItsOwnAttributes) {
  scratch.Write(L"to\\plain", "old");
  WriteReadOnly(L"to\\locked", "old");
  EXPECT_OK(Move(scratch.Write(L"from\\plain", "new"), L"plain"));
  EXPECT_EQ(tries, 1);
  EXPECT_OK(Move(scratch.Write(L"from\\locked", "new"), L"locked"));
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(scratch.Read(L"to\\locked"), "new");
  EXPECT_FALSE(IsReadOnly(L"to\\locked"));

  // A read-only file put back over another keeps being read-only.
  EXPECT_OK(Move(WriteReadOnly(L"from\\locked", "old"), L"locked"));
  EXPECT_EQ(scratch.Read(L"to\\locked"), "old");
  EXPECT_TRUE(IsReadOnly(L"to\\locked"));
  EXPECT_OK(Move(scratch.Write(L"from\\missing", "new"), L"missing"));
  EXPECT_EQ(scratch.Read(L"to\\missing"), "new");
}

TEST_F(RenameOnto, ATargetThatStaysKeepsItsAttribute) {
  WriteReadOnly(L"to\\locked", "old");
  const std::wstring source = scratch.Write(L"from\\locked", "new");
  refuse_all = true;
  EXPECT_EQ(Move(source, L"locked"), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(tries, 2);
  EXPECT_TRUE(IsReadOnly(L"to\\locked"));

  // Refused although it is not read-only: nothing to clear, and no second try.
  scratch.Write(L"to\\plain", "old");
  EXPECT_EQ(Move(source, L"plain"), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(scratch.Read(L"to\\plain"), "old");
}

TEST_F(RenameOnto, AReadOnlyFileWithAnotherNameElsewhereIsNotTouched) {
  const std::wstring outside = WriteReadOnly(L"outside\\locked", "EVIL");
  ASSERT_TRUE(CreateHardLinkW((scratch / L"to\\locked").c_str(), outside.c_str(), nullptr));
  EXPECT_EQ(Move(scratch.Write(L"from\\locked", "new"), L"locked"), BAS_E_NOT_SUPPORTED);
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(scratch.Read(L"outside\\locked"), "EVIL");
  EXPECT_TRUE(IsReadOnly(L"outside\\locked"));
}

}  // namespace
