/*
 * Checks how a command line becomes a list of name and value pairs, and how that list is searched.
 * Describe turns the list into one text, so a whole parse is compared at once. One test takes its
 * expected text from CommandLineToArgvW instead of a table.
 */
#include "base/option_list.h"

#include <gtest/gtest.h>

#include <string>

#include "base/native/windows.h"
// After windows.h.
#include <shellapi.h>

#include "tests/support/failing_allocations.h"
#include "tests/support/results.h"

namespace {

std::wstring Describe(const KivBasOptionList& options) {
  std::wstring text;
  for (const KivBasOption& option : options)
    text = text + L"[" + option.name.CStr() + L"|" + option.value.CStr() + L"]";
  return text;
}

TEST(OptionList, SplitsACommandLine) {
  // A word without a leading '-' or '/' is an option with an empty name, so file.txt reads as
  // [|file.txt]. The first ':' or '=' ends the name: -p:C:/dir=x gives p and C:/dir=x.
  const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
      {L"/quiet file.txt\t -level=3 -log:a.txt", L"[quiet|][|file.txt][level|3][log|a.txt]"},
      {L" \t - \"\" ", L""},
      {L"-a: b", L"[a|][|b]"},
      {L"-a-b/c -p:C:/dir=x a/b", L"[a-b/c|][p|C:/dir=x][b|]"},
      {LR"("C:\a b\s.exe" /d="x -y\\" z)", LR"([|C:\a b\s.exe][d|x -y\][|z])"},
      {LR"(-a:kept"kept" -"b c")", L"[a|keptkept][b c|]"},
      {LR"(x -a:"b c)", L"[|x][a|]"},
      {LR"(x -a:"b\" c)", L"[|x][a|]"},
      {LR"(x"/a b" "-c"/d -e=f"/g")", L"[|x/a b][|-c/d][e|f/g]"},
      {LR"(\"/a=b c\"-d -e:\"/f)", LR"([|"/a=b][|c"-d][e|"/f])"},
      // Inside quotes two quotes in a row are one, and quoting goes on.
      {LR"(/o="x""y")", LR"([o|x"y])"},
      {LR"(/a="C:\My ""q"" dir")", LR"([a|C:\My "q" dir])"},
      {LR"(/o="""" /p=""x /q="a\\""b c" /r=x"""y z")", LR"([o|"][p|x][q|a\"b c][r|x"y z])"},
  };
  for (const auto& [command_line, expected] : kCases) {
    KivBasOptionList options;
    ASSERT_OK(options.Parse(L"-old"));
    ASSERT_OK(options.Parse(command_line));
    EXPECT_EQ(Describe(options), expected);
    // An empty line leaves the list as it was. The second case differs: its line has characters
    // but no option, and it replaces -old with an empty list.
    ASSERT_OK(options.Parse(L""));
    EXPECT_EQ(Describe(options), expected);
  }
}

// Windows' own reading of the same line is the judge: each argument that begins with '/' is a name, then ':' or '=',
// then the value.
TEST(OptionList, ReadsValuesAsWindowsReadsArguments) {
  const wchar_t* const kLines[] = {
      LR"(/a="x"y)",
      LR"(/logdir="C:\Program Files"\Kiv /packagedir="D:\my "pkg"\x")",
      LR"(/d="C:\dir\\" /e=C:\dir\ /f="a\\\"b" /g=a\\\\"b c" /h=\\server\share)",
      LR"(/i=" lead and trail " /j=a"|"b /k="\"quoted\"" /l="" /m=1" "2)",
  };
  for (const wchar_t* line : kLines) {
    int count = 0;
    // The first word follows other quoting rules because it is the program name, so x.exe takes
    // that place and the loop starts at 1.
    wchar_t** const words = CommandLineToArgvW((std::wstring(L"x.exe ") + line).c_str(), &count);
    ASSERT_NE(words, nullptr);
    std::wstring expected;
    for (int i = 1; i < count; ++i) {
      const std::wstring word = words[i];
      // For "/m=1 2" split is 2, which gives the name m and the value "1 2". A line added here
      // needs a separator in each word: without one, split + 1 wraps to 0 and the whole word
      // becomes the value.
      const size_t split = word.find_first_of(L":=");
      expected += L"[" + word.substr(1, split - 1) + L"|" + word.substr(split + 1) + L"]";
    }
    LocalFree(words);
    KivBasOptionList options;
    ASSERT_OK(options.Parse(line));
    EXPECT_EQ(Describe(options), expected) << line;
  }
}

TEST(OptionList, WalksTheOptionsThatMatchAnyName) {
  KivBasOptionList options;
  ASSERT_OK(options.Parse(L"-quiet2 /QUIET:-5 plain -q=0x10 -\u00c4:abc"));
  std::vector<std::pair<uint32_t, int32_t>> found;
  uint32_t index = 0;
  // FindNext moves index to the hit, and ++index steps past it. The empty name between the bars
  // does not match the nameless option plain at 2, and quiet2 at 0 is no match for Quiet.
  for (; const KivBasOption* option = options.FindNext(L"Quiet||q", index); ++index) {
    found.emplace_back(index, option->int_value);
  }
  EXPECT_EQ(found, (decltype(found){{1, -5}, {3, 16}}));
  EXPECT_EQ(index, KivBasOptionList::kNoIndex);
  // Case is ignored beyond ASCII too.
  EXPECT_EQ(options.Find(L"\u00e4"), &options[4]);
  EXPECT_EQ(options.Find(L"|"), nullptr);
}

TEST(OptionList, NoOptionIsDroppedForLackOfMemory) {
  KivBasOptionList options;
  ASSERT_OK(options.Parse(L"-old"));
  FailEachAllocation([&] { return options.Parse(L"-a -b -c -d -a_name_that_needs_a_block:and_a_value_that_does"); },
                     [&] { EXPECT_EQ(Describe(options), L"[old|]"); });
  EXPECT_EQ(Describe(options), L"[a|][b|][c|][d|][a_name_that_needs_a_block|and_a_value_that_does]");
}

}  // namespace
