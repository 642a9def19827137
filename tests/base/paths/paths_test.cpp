/*
 * Checks the path functions on tables of texts: taking parts out, joining, making full paths, and
 * judging whether a name or path may be used. ExpectPart runs a growable and a fixed form of one
 * function against the same expected text. ExpectAnswers runs one predicate over texts that it
 * must accept and texts that it must refuse. Several tests pass the same string as input and
 * output, so the functions must cope with writing over what they read.
 */
#include <filesystem>

#include "base/paths/path_buffer.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/paths/volume_root.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

using Text = KivBasStringView;
using Growable = std::function<KivBasResult(Text, KivBasStringBuffer)>;
using Fixed = std::function<KivBasResult(Text, KivBasTextBuffer&, size_t*)>;

// The growable form works on its own text; the fixed form asks for just the room that it needs.
void ExpectPart(const Growable& growable, const Fixed& fixed, Text path, Text expected) {
  SCOPED_TRACE(testing::PrintToString(path));
  KivBasString text;
  ASSERT_OK(text.Assign(path));
  // The same object is source and target, so a function that cleared its output before reading the
  // path would fail here.
  EXPECT_OK(growable(text, text));
  EXPECT_EQ(text, expected);

  // An expected text may have 63 characters at most, since the terminator needs the last place.
  wchar_t array[64];
  KivBasTextBuffer enough(array, expected.Length() + 1);
  EXPECT_OK(fixed(path, enough, nullptr));
  EXPECT_EQ(enough.View(), expected);
  if (expected.IsEmpty()) return;
  // One place short: for "C:\" the buffer has 3 places, the call fails, and needed reports 4 with
  // the terminator counted. An empty text has returned already, as its short buffer would have no
  // place at all.
  KivBasTextBuffer too_small(array, expected.Length());
  size_t needed = 0;
  EXPECT_EQ(fixed(path, too_small, &needed), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, expected.Length() + 1);
}

TEST(PathParts, AreTakenFromTheText) {
  // The extension starts at the last dot of the last component, so a.tar.gz gives .gz and .profile
  // is all extension with an empty base name. A dot in a directory does not count, as dir.d//\file
  // shows. Without a separator, C:name.txt keeps its drive in the file name but loses it in the
  // base name.
  const struct {
    Text path, root, directory, file_name, base_name, extension;
  } cases[] = {
      {L"C:\\dir\\a.tar.gz", L"C:\\", L"C:\\dir", L"a.tar.gz", L"a.tar", L".gz"},
      {L"C:/dir", L"C:/", L"C:\\", L"dir", L"dir", L""},
      {L"C:\\", L"C:\\", L"C:\\", L"", L"", L""},
      {L"C:", L"C:", L"", L"", L"", L""},
      {L"C:name.txt", L"C:", L"", L"C:name.txt", L"name", L".txt"},
      {L"\\.profile", L"\\", L"\\", L".profile", L"", L".profile"},
      {L"dir.d//\\file", L"", L"dir.d", L"file", L"file", L""},
      {L"a\\b\\", L"", L"a\\b", L"", L"", L""},
      {L"a.", L"", L"", L"a.", L"a", L""},
      {L"\\\\server", L"\\\\server", L"\\", L"server", L"server", L""},
      {L"\\\\server\\share", L"\\\\server\\share", L"\\\\server", L"share", L"share", L""},
      {L"\\\\server\\share\\x", L"\\\\server\\share", L"\\\\server\\share", L"x", L"x", L""},
      {{}, L"", L"", L"", L"", L""},
  };
  for (const auto& row : cases) {
    ExpectPart(KivBasPathGetRootToBuffer, KivBasPathGetRoot, row.path, row.root);
    ExpectPart(KivBasPathGetDirectoryToBuffer, KivBasPathGetDirectory, row.path, row.directory);
    ExpectPart(KivBasPathGetFileNameToBuffer, KivBasPathGetFileName, row.path, row.file_name);
    ExpectPart(KivBasPathGetBaseNameToBuffer, KivBasPathGetBaseName, row.path, row.base_name);
    ExpectPart(KivBasPathGetExtensionToBuffer, KivBasPathGetExtension, row.path, row.extension);
  }
}

TEST(PathParts, ADriveNeedsAColon) {
  // Whatever stands before the colon is taken, not just one letter, and a backslash is added:
  // "ab:cd" gives "ab:\".
  ExpectPart(KivBasPathGetDriveToBuffer, KivBasPathGetDrive, L"ab:cd", L"ab:\\");
  KivBasString text;
  ASSERT_OK(text.Assign(L"dir\\file"));
  EXPECT_EQ(KivBasPathGetDriveToBuffer(text, text), BAS_E_INVALID_DATA);
  // The failure also empties the output, which was the input here, so a caller that passes one
  // string for both loses its path.
  EXPECT_EQ(text, L"");
}

TEST(PathParts, ChangeExtension) {
  // The dot before the new extension is optional, and an empty extension still leaves the dot:
  // a.txt becomes "a.". A path with no file name, such as "dir\" or the empty text, stays
  // unchanged and still succeeds.
  const struct {
    Text path, extension, expected;
  } cases[] = {{L"a.txt", L"log", L"a.log"}, {L"a.b.txt", L".log", L"a.b.log"},  {L"a.txt", L"", L"a."},
               {L"dir\\", L"log", L"dir\\"}, {L"dir.d\\f", L"x", L"dir.d\\f.x"}, {L"", L"x", L""}};
  for (const auto& row : cases) {
    // This form takes no path: it edits the text already in out, which ExpectPart has filled with
    // the path.
    ExpectPart([&](Text, KivBasStringBuffer out) { return KivBasPathChangeExtensionToString(row.extension, out); },
               [&](Text path, KivBasTextBuffer& out, size_t* needed) {
                 return KivBasPathChangeExtension(path, row.extension, out, needed);
               },
               row.path, row.expected);
  }
}

TEST(PathParts, ParentAndComponents) {
  Text parent;
  Text last;
  // None of these has both a parent and a last component. Trailing separators do not count, so
  // "dir\" is just dir, and the bare "\" before dir is not accepted as a parent.
  for (const Text path : {L"a", L"dir\\", L"\\dir", L"\\\\", L"C:\\"}) {
    EXPECT_EQ(KivBasPathParentView(path, parent, last), BAS_E_INVALID_DATA) << ToStd(path);
  }
  // The mixed separators at the end are dropped first, then dir is split off. The root keeps its
  // backslash, because "C:" alone would mean the current folder of that drive.
  ASSERT_OK(KivBasPathParentView(L"C:\\dir\\/", parent, last));
  EXPECT_EQ(parent, L"C:\\");
  EXPECT_EQ(last, L"dir");

  std::wstring walk;
  // Each call takes one component off the front of rest and returns false when none is left.
  // Leading, doubled and trailing separators yield no empty components.
  for (Text rest = L"\\a\\\\b/c\\"; KivBasPathNextComponent(rest, last);) walk += ToStd(last) + L'|';
  EXPECT_EQ(walk, L"a|b/c|");
}

TEST(PathCombine, DiffersOnlyForARootedPath) {
  // The two results part in the third row alone: "\b" on "C:\a" gives "C:\b" with the drive kept
  // and "\b" without. A base on a share has no drive letter to keep, so both give "\b" there.
  // Neither form resolves "..", and "C:\a/" gets no second separator.
  const struct {
    Text base, relative, keeping_drive, plain;
  } cases[] = {
      {L"C:\\a", L"..\\b", L"C:\\a\\..\\b", L"C:\\a\\..\\b"},
      {L"C:\\a/", L"b", L"C:\\a/b", L"C:\\a/b"},
      {L"C:\\a", L"\\b", L"C:\\b", L"\\b"},
      {L"C:\\a", L"D:\\b", L"D:\\b", L"D:\\b"},
      {L"C:\\a", L"\\\\host\\b", L"\\\\host\\b", L"\\\\host\\b"},
      {L"\\\\host\\s", L"\\b", L"\\b", L"\\b"},
      {L"x", L"", L"x", L"x"},
      {{}, L"b", L"b", L"b"},
  };
  for (const auto& [base, relative, keeping_drive, plain] : cases) {
    KivBasString text;
    ASSERT_OK(text.Assign(base));
    EXPECT_OK(KivBasPathCombine(text, relative, text));
    EXPECT_EQ(text, keeping_drive);
    // Now the relative part is the string that is written over; in the call before it was the
    // base.
    ASSERT_OK(text.Assign(relative));
    EXPECT_OK(KivBasPathCombineToBuffer(base, text, text));
    EXPECT_EQ(text, plain);
  }
}

TEST(PathCombine, JoinsIntoItsOwnInput) {
  KivBasString path;
  ASSERT_OK(path.Assign(L"C:\\Program Files"));
  FailEachAllocation(
      [&] {
        // path is both the first part and the result. A failed allocation must leave it whole, or
        // the next attempt would start from a half-joined path. The separator that ends "lng\" is
        // not doubled.
        return KivBasPathJoin({path, L"lng\\", L"en.lns"}, path);
      },
      [&] { EXPECT_EQ(path, L"C:\\Program Files"); });
  EXPECT_EQ(path, L"C:\\Program Files\\lng\\en.lns");
}

TEST(PathCombine, FullPath) {
  KivBasString path;
  ASSERT_OK(path.Assign(L"a/./b\\..\\c"));
  EXPECT_OK(KivBasGetFullPath(path, path));
  EXPECT_EQ(path, (std::filesystem::current_path() / L"a" / L"c").native());
  // With "C:/" in front, the first three lengths make paths of 259, 260 and 261 characters. They
  // lie around MAX_PATH, which is 260 with the terminator, so 259 is the longest that fits it.
  for (const size_t length : {256, 257, 258, 2000}) {
    const std::wstring name(length, L'n');
    EXPECT_OK(KivBasGetFullPath(L"C:/" + name, path));
    EXPECT_EQ(path, L"C:\\" + name);
  }
  EXPECT_EQ(KivBasGetFullPath(L"", path), BAS_E_FAIL);
}

TEST(PathBuffer, LeavesTheStackOnlyWhenItMust) {
  // The folder's 1022 characters and one separator make 1023, which must fit without an
  // allocation. The next character needs one and fails.
  const std::wstring folder(1022, L'f');
  KivBasPathBuffer path;
  {
    // Allocations fail while this object lives, so folder is built before it and the append that
    // may allocate comes after its scope.
    const FailingAllocations failing;
    EXPECT_OK(path.Assign(folder));
    EXPECT_OK(path.AppendSeparator());
    EXPECT_EQ(path.AppendChar(L'x'), BAS_E_OUTOFMEMORY);
  }
  EXPECT_OK(KivBasPathAppendComponent(L"name", path));
  // No x shows up in the text, so the failed append changed nothing, and the separator already
  // there is not doubled.
  EXPECT_EQ(path.View(), folder + L"\\name");
}

// std::function lets one helper take free functions and pointers to members of Text alike. The
// path is printed on a mismatch because the loops hide which entry failed.
void ExpectAnswers(const std::function<bool(Text)>& check, std::initializer_list<Text> accepted,
                   std::initializer_list<Text> refused) {
  for (const Text path : accepted) EXPECT_TRUE(check(path)) << ToStd(path);
  for (const Text path : refused) EXPECT_FALSE(check(path)) << ToStd(path);
}

TEST(PathChecks, ASafeNameCannotLeaveItsFolder) {
  // Dots are harmless inside a name, as in "en..us.lns" or "..a", but a component of two or more
  // dots is refused, even with a blank after it. "a\.." is refused too, although it climbs no
  // higher than the start. A colon is refused anywhere, as a drive or a stream. The last entry
  // gives its length because a plain literal would end at the null character.
  ExpectAnswers(KivBasIsSafeRelativeName, {L"lng\\en..us.lns", L"..a/b..c", L".\\a", L"dir/"},
                {L"",
                 L".",
                 L". \\",
                 L"..",
                 L"..\\x",
                 L"a/../../x",
                 L"a\\..",
                 L".. \\x",
                 L"a\\...",
                 L"C:x",
                 L"\\x",
                 L"/x",
                 L"\\\\host\\share",
                 L"a:stream",
                 {L"a\0b", 3}});
}

// Windows would open the device for any of these, wherever it stands in the path.
TEST(PathChecks, NoNameFromOutsideNamesADevice) {
  // The part before the first dot decides, with blanks at its end ignored: "prn.tar.gz" and "CON
  // .txt" are devices, "a.con" is not. Ports run from 1 to 9, so COM0 and COM10 are files. The
  // superscripts U+00B9 and U+00B3 count as digits, while U+00B4, an accent, does not.
  const std::initializer_list<Text> devices = {L"CON",      L"NUL.txt",   L"COM1",        L"aux.dll",  L"CONIN$",
                                               L"lpt1.log", L"conout$.x", L"prn.tar.gz",  L"CON .txt", L"sub\\nul",
                                               L"nul\\x",   L"COM\u00B9", L"LPT\u00B3.a", L"Aux.",     L"lpt9"};
  const std::initializer_list<Text> files = {L"COM0",    L"COM10", L"console.txt",  L"nul_x",    L"a.con",
                                             L"conin$x", L"lpt",   L"x\\auxiliary", L"COM\u00B4"};
  ExpectAnswers(KivBasIsSafeRelativeName, files, devices);
  // The same lists with their roles exchanged: what the name check refuses here is just what the
  // device check finds.
  ExpectAnswers(&Text::HasReservedDeviceName, devices, files);
  for (const Text device : devices) {
    // A drive and folder in front do not change the answer, so each device is tried again at the
    // end of a full path.
    const std::wstring path = L"C:\\suite\\" + ToStd(device);
    EXPECT_FALSE(Text(path.data(), path.size()).IsValidFilePath()) << path;
  }
}

// Windows takes none of these in a name, or reads them as a pattern: a package that holds one is refused whole.
TEST(PathChecks, ASafeNameHasNoCharacterThatAPathCannotHold) {
  // One accepted name carries many unusual but legal characters at once, so a check that became
  // too strict would fail on it.
  ExpectAnswers(KivBasIsSafeRelativeName, {L"a b#c$d%e&f'g(h)i+j,k;l=m@n[o]p^q`r{s}t~u"},
                {L"a*.dll", L"a?", L"\"a\"", L"a<b", L"a>b", L"a|b", L"sub\\x?y"});
}

// Windows drops dots and blanks from the end of a name, so these would be written as another.
TEST(PathChecks, ASafeNameIsWrittenAsItStands) {
  // The rule holds for each component, not just the last: "sub.\x" is refused. Blanks at the start
  // and dots in the middle are kept by Windows and pass, and so does a leading ".\".
  ExpectAnswers(KivBasIsSafeRelativeName, {L".\\a.dll", L"a. b", L" a"},
                {L"kivsetupapix.dll.", L"a ", L"a. .", L"sub.\\x", L"sub \\x", L"x\\..."});
}

// The first name that repeats an earlier one in the list, with that one; the cases of the readers are in
// tests/support/names.json.
TEST(PathChecks, ARepeatIsFoundAtItsFirstLaterPlace) {
  KivBasVector<Text> names;
  for (const Text name : {L"b", L"A\\x", L"c", L"a/./X", L"B", L"a\\x", L"d\\"}) ASSERT_OK(names.PushBack(name));
  size_t earlier = 0;
  size_t later = 0;
  EXPECT_OK(KivBasFindRepeatedName(names, earlier, later));
  // Case, separator style and "." components are ignored, so a/./X at 3 repeats A\x at 1. B at 4
  // repeats b at 0, but its later place comes after 3, so the pair is 1 and 3.
  EXPECT_EQ(std::pair(earlier, later), (std::pair<size_t, size_t>(1, 3)));
  // The first three names are all different, and both places must then be set to kKivBasNotFound
  // instead of keeping 1 and 3.
  ASSERT_OK(names.Resize(3));
  EXPECT_OK(KivBasFindRepeatedName(names, earlier, later));
  EXPECT_EQ(std::pair(earlier, later), std::pair(kKivBasNotFound, kKivBasNotFound));
  // A trailing separator does not tell two names apart, and a folder sorts before what lies in it.
  EXPECT_EQ(KivBasCompareFileNames(L"d\\", L"d"), 0);
  EXPECT_LT(KivBasCompareFileNames(L"d", L"d\\a"), 0);
}

TEST(PathChecks, Predicates) {
  // "C:" alone counts as absolute here, while IsValidFilePath and KivBasIsWholePath below refuse
  // it. Do not swap one check for another.
  ExpectAnswers(&Text::IsAbsolutePath, {L"C:", L"C:/x", L"\\\\host", L"/\\"}, {{}, L"\\", L"\\x", L"C:x", L"ab:\\"});
  ExpectAnswers(&Text::HasReservedDeviceName, {L"x\\LPT9", L"x/lpt1\\y", L"nul", L"con.txt"}, {L"", L"COM10", L"COM0"});
  // Just "." and ".." count, so "a\..." passes this check although KivBasIsSafeRelativeName
  // refuses it.
  ExpectAnswers(KivBasPathHasDotComponent, {L"a\\.\\b", L"a/..", L"."}, {{}, L"a\\...", L".x", L"x."});
  // An empty text is valid but a view without text is not. The check stops at a null character:
  // the '|' after it in the last accepted entry would otherwise be refused.
  ExpectAnswers(&Text::IsValidFilePath, {L"", L"C:\\a\\b.txt", L"a\\..\\b", L"console.txt", L"...a", {L"a\0|", 3}},
                {{},
                 L"a:b",
                 L"C:",
                 L"C:\\a\tb",
                 L"C:\\a:b",
                 L"a\\...\\b",
                 L"a\\con",
                 L"con.txt",
                 L"a|b",
                 L"*:\\",
                 L"\"a\"",
                 L"\\\\?\\C:\\"});
}

// The elevated worker takes these alone: any other would depend on its current folder, or climb out of the one named.
TEST(PathChecks, AWholePathNamesOnePlaceWhateverTheCurrentFolder) {
  // A share needs both a server and a share name, so "\\host\" fails. After "\\?\" a drive, a
  // volume or UNC must follow, and the prefix must be written with backslashes. Dots with blanks
  // around them count as dot components, while "...x" and "x." are ordinary names. The last entry
  // has 6 characters, so the null lies inside the text.
  ExpectAnswers(KivBasIsWholePath,
                {L"C:\\", L"c:/x", L"Z:\\a b\\...x\\x.", L"\\\\host\\share", L"//host/share/x", L"\\\\?\\C:\\x",
                 L"\\\\?\\UNC\\host\\share\\", L"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-100000000000}\\x"},
                {{},
                 L".",
                 L"x\\..",
                 L"sub\\..",
                 L"C:",
                 L"C:x",
                 L"1:\\x",
                 L"\\x",
                 L"/x",
                 L"x",
                 L"C:\\x\\..",
                 L"C:\\x\\.\\y",
                 L"C:\\x/..",
                 L"C:\\x\\...",
                 L"C:\\x\\.. ",
                 L"C:\\x\\ .",
                 L"\\\\?\\C:\\x\\..",
                 L"\\\\?\\",
                 L"\\\\host",
                 L"\\\\host\\",
                 L"\\\\host\\\\share",
                 L"\\\\.\\C:\\x",
                 L"//?/C:/x",
                 L"\\??\\C:\\x",
                 L"\\\\host\\share\\..\\other",
                 {L"C:\\x\0y", 6}});
}

TEST(PathChecks, AVolumeRootIsKnownInEachObjectPathThatLeadsToIt) {
  ExpectAnswers(
      KivBasIsVolumeRootObjectPath,
      {L"\\??\\C:", L"\\??\\c:\\", L"\\??\\C:\\.", L"\\??\\C:\\a\\..\\..\\.",
       L"\\??\\Volume{0a1b2c3d-0000-0000-0000-100000000000}\\", L"\\??\\GLOBALROOT\\Device\\HarddiskVolume1\\",
       L"\\??\\globalroot\\??\\GLOBALROOT\\GLOBAL??\\C:\\", L"\\??\\Global\\C:\\", L"\\??\\GLOBALROOT\\DosDevices\\Q:",
       L"\\Device\\HarddiskVolume1\\", L"\\Device\\Harddisk0\\Partition1\\", L"\\Device\\HarddiskVolumeShadowCopy2",
       L"\\??\\UNC\\host\\C$\\", L"\\??\\UNC\\host\\share\\dir\\..", L"\\??\\UNC\\host",
       L"\\Device\\Mup\\host\\share\\", L"\\Device\\LanmanRedirector\\host\\share", L"\\??\\GLOBALROOT", L"\\Device"},
      {L"\\??\\C:\\a", L"\\??\\C:\\..\\a", L"\\??\\C:\\...", L"\\??\\C:\\.a",
       L"\\??\\Volume{0a1b2c3d-0000-0000-0000-100000000000}\\a", L"\\??\\GLOBALROOT\\Device\\HarddiskVolume1\\a\\",
       L"\\Device\\Harddisk0\\Partition1\\a", L"\\Device\\HarddiskVolume1\\a\\b\\..", L"\\??\\UNC\\host\\share\\a",
       L"\\Device\\Mup\\host\\share\\a", L"\\SystemRoot", L"\\??\\GLOBALROOT\\SystemRoot\\",
       L"\\??\\GLOBALROOT\\Windows"});
  // Further ways to a volume, and a folder's own index addressed as a stream of the empty name.
  ExpectAnswers(KivBasIsVolumeRootObjectPath,
                {L"\\??\\GLOBALROOT\\ArcName\\multi(0)disk(0)rdisk(0)partition(1)\\",
                 L"\\??\\GLOBALROOT\\Sessions\\0\\DosDevices\\00000000-0003e7a1\\Global\\C:\\",
                 L"\\??\\GLOBALROOT\\Sessions\\1\\DosDevices\\00000000-0003e7a1\\C:",
                 L"\\??\\GLOBALROOT\\Device\\WebDavRedirector\\host\\share\\", L"\\??\\C:\\:$I30:$INDEX_ALLOCATION",
                 L"\\??\\C:\\::$INDEX_ALLOCATION", L"\\??\\UNC\\host\\share\\a\\..\\:$I30:$INDEX_ALLOCATION"},
                {L"\\??\\C:\\a\\:$I30:$INDEX_ALLOCATION", L"\\??\\C:\\a::$DATA",
                 L"\\??\\GLOBALROOT\\ArcName\\multi(0)disk(0)rdisk(0)partition(1)\\a",
                 L"\\??\\GLOBALROOT\\Sessions\\0\\BaseNamedObjects\\x",
                 L"\\??\\GLOBALROOT\\Sessions\\0\\DosDevices\\00000000-0003e7a1\\C:\\a",
                 L"\\Device\\WebDavRedirector\\host\\share\\a"});
  // A redirector's own names, which begin with ";", come before the server.
  ExpectAnswers(
      KivBasIsVolumeRootObjectPath,
      {L"\\Device\\Mup\\;LanmanRedirector\\host\\share\\",
       L"\\Device\\LanmanRedirector\\;Z:0000000000001234\\host\\share",
       L"\\Device\\Mup\\;LanmanRedirector\\;Z:0000000000001234\\host\\share\\.."},
      {L"\\Device\\Mup\\;LanmanRedirector\\host\\share\\a", L"\\Device\\Mup\\;LanmanRedirector\\host\\;x\\a"});
}

}  // namespace
