/*
 * Walks scratch folders with the directory enumerators and compares what they deliver with what
 * was written to disk. Walk drains a walker from Reset to exhaustion into a multiset, and the
 * filter table and the batch test both compare that set with the expected names. The last test
 * asks for a single entry by pattern instead and checks its fields against the file.
 */
#include "system/files/directory_enumerator.h"

#include <set>

#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

namespace {

using Names = std::multiset<std::wstring>;
using enum KivBasEntryFilter;

// Reset and MoveNext both answer BAS_OK while an entry is ready, and Next then fetches it. Once
// the loop has ended, Next must report BAS_E_NO_MORE_ITEMS. The multiset ignores order but still
// exposes a name delivered twice.
Names Walk(KivBasEnumerator<KivBasDirectoryEntry>& walker) {
  Names names;
  KivBasDirectoryEntry entry;
  for (KivBasResult more = walker.Reset(); more == BAS_OK; more = walker.MoveNext()) {
    EXPECT_OK(walker.Next(entry));
    names.insert(ToStd(entry.GetName()));
  }
  EXPECT_EQ(walker.Next(entry), BAS_E_NO_MORE_ITEMS);
  return names;
}

TEST(DirectoryEnumerator, DeliversWhatPatternAndFilterAllowAndStartsOver) {
  const ScratchFolder scratch;
  // The third path makes sub.txt a folder, so *.TXT has a directory to match as well, and inner
  // must stay out of the results.
  for (const auto* name : {L"a.txt", L"b.log", L"sub.txt\\inner"}) scratch.Write(name);
  const struct {
    const wchar_t* pattern;
    KivBasEntryFilter filter;
    Names expected;
  } cases[] = {
      {L"", kAll, {L".", L"..", L"a.txt", L"b.log", L"sub.txt"}},
      {L"", kDirectories, {L"sub.txt"}},
      {L"", kDirectories | kOwnDot, {L".", L"sub.txt"}},
      {L"", kFiles | kOwnDot | kParentDots, {L"a.txt", L"b.log"}},
      {L"*.TXT", kChildren, {L"a.txt", L"sub.txt"}},
      {L"b*", kDirectories, {}},
      {L"none", kAll, {}},
  };
  for (const auto& [pattern, filter, expected] : cases) {
    KivBasOwnerPtr<KivBasDirWalker> walker;
    // A pattern without matches still succeeds and yields a usable walker, unlike the missing
    // folder below, which fails and leaves the pointer empty.
    ASSERT_EQ(KivBasOpenDirectoryEnumerator(scratch.path(), pattern, filter, walker),
              expected.empty() ? BAS_S_NO_MORE_ITEMS : BAS_OK);
    EXPECT_EQ(Walk(*walker), expected) << pattern;
    EXPECT_EQ(Walk(*walker), expected) << pattern;
  }

  KivBasOwnerPtr<KivBasDirWalker> walker;
  EXPECT_EQ(KivBasOpenDirectoryEnumerator(scratch / L"none", {}, kAll, walker), BAS_E_FILE_NOT_FOUND);
  EXPECT_FALSE(walker);
}

TEST(DirectoryEnumerator, LosesNothingBetweenBatches) {
  const ScratchFolder scratch;
  Names expected;
  // Lengths 1, 3, ... 255 give 128 names with 16,384 characters in total, or 32 KB of name data.
  for (size_t length = 1; length <= 255; length += 2) scratch.Write(*expected.insert(std::wstring(length, L'n')));
  KivBasDirWalker walker;
  ASSERT_OK(walker.enumerator().Open(scratch.path(), {}, kFiles));
  EXPECT_EQ(Walk(walker), expected);
}

TEST(DirectoryWalk, TellsAnEntryAsItIsOnTheDisk) {
  const ScratchFolder scratch;
  const std::wstring file = scratch.Write(L"Mixed Case.txt", "12345");
  KivBasDirectoryEntry entry;
  ASSERT_OK(KivBasDirectoryWalk::Run(scratch / L"MIXED case.*", entry));
  KivBasString path;
  ASSERT_OK(entry.GetFullPath(path));
  EXPECT_EQ(ToStd(path), file);
  EXPECT_EQ(entry.GetSize(), 5u);
  EXPECT_EQ(entry.GetAttributes().attributes, 0xA0u);
  EXPECT_OK(KivBasFileExists(scratch / ToStd(entry.GetShortName())));
  KivBasFileTimes times;
  ASSERT_OK(KivBasGetFileInfo(file, times));
  EXPECT_EQ(entry.GetLastWriteTime(), times.last_write);

  EXPECT_EQ(KivBasDirectoryWalk::Run(scratch / L"none", entry), BAS_E_FILE_NOT_FOUND);
  EXPECT_EQ(KivBasDirectoryWalk::Run(L"C:\\", entry), BAS_E_INVALIDARG);
}

}  // namespace
