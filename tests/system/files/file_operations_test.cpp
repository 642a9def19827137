/*
 * Exercises the file operations on real files in a scratch folder: existence, attributes and
 * times, directory creation, deletion, copying and moving. The Files fixture supplies the folder
 * and two helpers, one making read-only files and one holding a file open with a chosen sharing
 * mode, which together provoke access and sharing errors. Most tests check the result code and
 * then look at the disk, so that a refused operation is also shown to have changed nothing.
 */
#include "system/files/attributes.h"
#include "system/files/copy_move.h"
#include "system/files/delete.h"
#include "system/files/directories.h"
#include "system/files/open_file.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr auto kClear = KivBasDeleteFlags::kClearAttributes;

class Files : public testing::Test {
 protected:
  // The attribute is set after the content is written, because a read-only file can no longer be
  // opened for writing.
  std::wstring WriteReadOnly(std::wstring_view name, std::string_view content = {}) const {
    std::wstring path = scratch.Write(name, content);
    EXPECT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    return path;
  }

  // The returned handle is the lock: other openers are bound by share until the caller resets or
  // destroys it.
  static KivBasHandle Hold(const std::wstring& path, ULONG share) {
    KivBasHandle file;
    EXPECT_OK(KivBasOpenFile(path, FILE_GENERIC_READ, share, 0, file));
    return file;
  }

  ScratchFolder scratch;
};

TEST_F(Files, ExistenceTellsFilesFromDirectories) {
  const std::wstring file = scratch.Write(L"file");
  EXPECT_OK(KivBasFileExists(file));
  EXPECT_OK(KivBasDirectoryExists(scratch.path()));
  EXPECT_OK(KivBasDirectoryExists(L"C:\\"));
  // A directory and a missing parent both give the same code as a missing file.
  for (const std::wstring& path : {scratch.path(), scratch / L"no", scratch / L"no\\no"})
    EXPECT_EQ(KivBasFileExists(path), BAS_E_FILE_NOT_FOUND) << path;
  for (const std::wstring& path : {file, scratch / L"no", scratch / L"no\\no"})
    EXPECT_EQ(KivBasDirectoryExists(path), BAS_E_PATH_NOT_FOUND) << path;
  EXPECT_EQ(KivBasFileExists({}), BAS_E_INVALIDARG);
}

TEST_F(Files, AttributesAndTimesAgreeWithKernel32) {
  const std::wstring file = scratch.Write(L"file");
  KivBasFileBasicInfo info;
  ASSERT_OK(KivBasGetFileAttributes(file, info));
  EXPECT_EQ(info.attributes, 0xA0u);
  // Adding the hidden bit, 0x2, keeps the others: 0xA0 becomes 0xA2. A default-constructed info
  // contributes no bits of its own, as the next check shows.
  info.AddHidden();
  EXPECT_EQ(info.attributes, 0xA2u);
  KivBasFileBasicInfo unset;
  unset.AddHidden();
  EXPECT_EQ(unset.attributes, uint64_t{FILE_ATTRIBUTE_HIDDEN});

  ASSERT_OK(KivBasSetFileBasicInfo(file, {FILE_ATTRIBUTE_READONLY}));
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
  // In the system's own basic information a zero attribute field means no change, so this shows
  // that a plain zero here does clear the read-only bit.
  ASSERT_OK(KivBasSetFileBasicInfo(file, {0}));
  EXPECT_FALSE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);

  // FILETIME lists its low half first, so these numbers are the high halves. Comparing only the
  // upper 32 bits, in steps of about 429 seconds, tolerates any rounding of the stored time.
  const FILETIME accessed{0, 30'000'000};
  const FILETIME written{0, 30'100'000};
  KivBasHandle handle;
  ASSERT_OK(KivBasCreateFile(file, FILE_GENERIC_WRITE, FILE_SHARE_ALL, nullptr, handle));
  ASSERT_TRUE(SetFileTime(handle.Get(), nullptr, &accessed, &written));
  KivBasFileTimes times;
  ASSERT_OK(KivBasGetFileInfo(file, times));
  EXPECT_EQ(times.last_access >> 32, accessed.dwHighDateTime);
  EXPECT_EQ(times.last_write >> 32, written.dwHighDateTime);
}

TEST_F(Files, CreatesADirectoryTreeWholeOrNotAtAll) {
  EXPECT_EQ(KivBasCreateDirectoryTree(scratch / L"a\\b", KivBasCreateParents::kNo), BAS_E_PATH_NOT_FOUND);
  EXPECT_OK(KivBasCreateDirectoryTree(scratch / L"a//b\\c\\"));
  EXPECT_TRUE(scratch.Has(L"a\\b\\c"));
  EXPECT_EQ(KivBasCreateDirectoryTree(scratch / L"a\\b"), BAS_E_ALREADY_EXISTS);
  EXPECT_OK(KivBasEnsureDirectory(scratch / L"a\\b"));
  // The step through new is folded away before anything is opened, so it does not matter that new
  // does not exist.
  EXPECT_OK(KivBasEnsureDirectory(scratch / L"new\\..\\other\\leaf"));
  EXPECT_TRUE(scratch.Has(L"other\\leaf"));

  scratch.Write(L"file");
  // A file in the way gives the same error whether it stands where a parent is needed or at the
  // end of the path.
  EXPECT_EQ(KivBasCreateDirectoryTree(scratch / L"file\\b"), BAS_E_ALREADY_EXISTS);
  EXPECT_EQ(KivBasEnsureDirectory(scratch / L"file"), BAS_E_ALREADY_EXISTS);

  // The last component is invalid, so the call fails, and x must not be left behind. The folder a
  // existed before the call and has to survive it.
  EXPECT_EQ(KivBasCreateDirectoryTree(scratch / L"a\\x\\y\\not|valid"), BAS_E_INVALID_NAME);
  EXPECT_FALSE(scratch.Has(L"a\\x"));
  EXPECT_TRUE(scratch.Has(L"a"));
}

TEST_F(Files, DeletesAReadOnlyFileOnlyWhenAskedAndNeverADirectory) {
  const std::wstring file = WriteReadOnly(L"file");
  EXPECT_EQ(KivBasDeleteFile(file), BAS_E_ACCESS_DENIED);
  EXPECT_OK(KivBasDeleteFile(file, kClear));
  EXPECT_EQ(KivBasDeleteFile(file, kClear), BAS_E_FILE_NOT_FOUND);
  EXPECT_TRUE(Failed(KivBasDeleteFile(scratch.MakeFolder(L"folder"), kClear)));
  EXPECT_TRUE(scratch.Has(L"folder"));
}

TEST_F(Files, DeletingThroughATemporaryNameFreesTheNameOfAnOpenFile) {
  const std::wstring file = scratch.Write(L"logs\\file", "old");
  KivBasHandle reader = Hold(file, FILE_SHARE_ALL);
  // The reader shares deletion, so the name can be given up while the file is open. After the
  // reader closes, removing logs succeeds only if the folder is empty, which shows that the file
  // is gone and not merely renamed inside it.
  ASSERT_OK(KivBasMakeTempFileName(file));
  EXPECT_FALSE(scratch.Has(L"logs\\file"));
  reader.Reset();
  EXPECT_OK(KivBasRemoveDirectory(scratch / L"logs"));
}

TEST_F(Files, ATreeDeleteRemovesAllButALockedFileAndSaysSo) {
  for (const auto* name : {L"top\\a", L"top\\in\\a", L"top\\in\\z", L"top\\other\\deep\\a", L"top\\z"})
    WriteReadOnly(name);
  // Without FILE_SHARE_DELETE in the sharing mode, no one else can open this file for deletion. It
  // is also the one file in the tree that is not read-only.
  KivBasHandle lock = Hold(scratch.Write(L"top\\in\\locked"), FILE_SHARE_READ);

  const std::wstring top = scratch / L"top";
  // The first call fails because the folder is not empty and recursion is off, the second because
  // the files are read-only and kClear is absent. The deep file must outlive both.
  EXPECT_TRUE(Failed(KivBasDeleteDirectoryTree(top, KivBasRecursive::kNo, kClear)));
  EXPECT_TRUE(Failed(KivBasDeleteDirectoryTree(top, KivBasRecursive::kYes)));
  EXPECT_TRUE(scratch.Has(L"top\\other\\deep\\a"));

  // The top stays, and the answer says why: a file in it is in use.
  EXPECT_EQ(KivBasDeleteDirectoryTree(top, KivBasRecursive::kYes, kClear), BAS_E_SHARING_VIOLATION);
  for (const auto* name : {L"top\\a", L"top\\in\\a", L"top\\in\\z", L"top\\other", L"top\\z"})
    EXPECT_FALSE(scratch.Has(name)) << name;

  // One that its holder lets go keeps its name until the holder closes it: nothing kept it, the top is only not empty.
  lock.Reset();
  lock = Hold(scratch / L"top\\in\\locked", FILE_SHARE_READ | FILE_SHARE_DELETE);
  EXPECT_EQ(KivBasDeleteDirectoryTree(top, KivBasRecursive::kYes, kClear), KivBasErrorFromWin32(ERROR_DIR_NOT_EMPTY));

  lock.Reset();
  // The read-only files are gone by now, so kClear is no longer needed. The trailing backslash
  // must make no difference.
  EXPECT_OK(KivBasDeleteDirectoryTree(top + L'\\', KivBasRecursive::kYes));
  EXPECT_EQ(KivBasDeleteDirectoryTree(top, KivBasRecursive::kYes), BAS_E_FILE_NOT_FOUND);
}

TEST_F(Files, DeletesByPatternOnlyFilesOfThatDirectory) {
  for (const auto* name : {L"a.log", L"b.LOG", L"c.txt", L"d.log\\e.log"}) scratch.Write(name);
  // Starting at 9 exposes a call that leaves the count alone. The later 0 shows that the count is
  // set afresh and not added to.
  uint32_t count = 9;
  EXPECT_OK(KivBasDeleteFilesByPattern(scratch.path(), L"*.log", kClear, &count));
  // The two are a.log and b.LOG. The folder d.log matches the pattern too, but is neither removed
  // nor entered.
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(scratch.Has(L"c.txt") && scratch.Has(L"d.log\\e.log"));
  EXPECT_OK(KivBasDeleteFilesByPattern(scratch.path(), L"*.none", kClear, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(KivBasDeleteFilesByPattern(scratch / L"c.txt", {}), BAS_E_PATH_NOT_FOUND);

  const KivBasHandle lock = Hold(scratch / L"c.txt", FILE_SHARE_READ);
  // An empty pattern takes in every file, so it reaches c.txt, which the lock does not share for
  // deletion.
  EXPECT_EQ(KivBasDeleteFilesByPattern(scratch.path(), {}), BAS_E_SHARING_VIOLATION);
}

TEST_F(Files, BothWaysOfCopyingKeepContentTimeAndAttributes) {
  std::string content(200'001, '\0');
  // A period of 251 does not divide any power-of-two block size, so a block copied to the wrong
  // place shows up: offset 4,096 holds 80 where offset 0 holds 0.
  for (size_t index = 0; index < content.size(); ++index) content[index] = static_cast<char>(index % 251);
  const std::wstring source = WriteReadOnly(L"source", content);
  KivBasFileTimes original;
  ASSERT_OK(KivBasGetFileInfo(source, original));

  for (const auto copy : {KivBasCopyFile, KivBasCopyFileNative}) {
    // The old target is longer than the source, so a copy that fails to shorten it would leave a
    // tail and fail the content check.
    const std::wstring target = scratch.Write(L"target", std::string(300'000, 'x'));
    // These three calls must fail without touching the target, and that includes copying a file
    // onto itself, hence the size check after them.
    EXPECT_EQ(copy(source, target, KivBasIfExists::kFail, KivBasCopySecurity::kNo), BAS_E_ALREADY_EXISTS);
    EXPECT_EQ(copy(scratch / L"no", target, KivBasIfExists::kReplace, KivBasCopySecurity::kNo), BAS_E_FILE_NOT_FOUND);
    EXPECT_TRUE(Failed(copy(target, target, KivBasIfExists::kReplace, KivBasCopySecurity::kNo)));
    EXPECT_EQ(scratch.Read(L"target").size(), 300'000u);

    ASSERT_OK(copy(source, target, KivBasIfExists::kReplace, KivBasCopySecurity::kYes));
    KivBasFileTimes copied;
    ASSERT_OK(KivBasGetFileInfo(target, copied));
    EXPECT_EQ(copied.last_write, original.last_write);
    EXPECT_TRUE(scratch.Read(L"target") == content);
    EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY);
    // The target took over the read-only attribute, so without this the next round could not write
    // its file anew.
    ASSERT_OK(KivBasDeleteFile(target, kClear));
  }
}

TEST_F(Files, MovesReplaceOnlyWhenAsked) {
  const std::wstring source = scratch.Write(L"in\\source", "new");
  const std::wstring target = scratch.Write(L"in\\target", "old");
  EXPECT_EQ(KivBasMoveFile(source, target, KivBasIfExists::kFail), BAS_E_ALREADY_EXISTS);
  EXPECT_EQ(scratch.Read(L"in\\target"), "old");
  EXPECT_OK(KivBasMoveFile(source, target, KivBasIfExists::kReplace));
  EXPECT_EQ(KivBasMoveFile(source, target, KivBasIfExists::kReplace), BAS_E_FILE_NOT_FOUND);
  // The whole folder moves under a new name, and its content is then found there.
  EXPECT_OK(KivBasMoveFile(scratch / L"in", scratch / L"out", KivBasIfExists::kFail));
  EXPECT_EQ(scratch.Read(L"out\\target"), "new");
}

}  // namespace
