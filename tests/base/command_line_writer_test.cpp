/*
 * Checks the writing of options and plain arguments to a command line by reading the result back
 * with two parsers, KivBasOptionList and the CommandLineToArgvW of Windows. It also checks that
 * what could not be read back is refused and leaves the line as it was.
 */
#include "base/command_line_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/native/windows.h"
#include "base/option_list.h"
// After windows.h.
#include <shellapi.h>

#include "tests/support/results.h"

namespace {

std::vector<std::wstring> WindowsArguments(const std::wstring& command_line) {
  int count = 0;
  // Windows splits the first word, the program's name, by rules of its own, so one is put in front
  // and dropped again below. The written line brings the space that parts them.
  wchar_t** const words = CommandLineToArgvW((L"x.exe" + command_line).c_str(), &count);
  std::vector<std::wstring> arguments(words + 1, words + count);
  // The words lie in one block that Windows allocated, so they are copied before it is freed.
  LocalFree(words);
  return arguments;
}

// Each line is what a user may have typed; it is read, written again and read back, by us and by Windows.
TEST(CommandLineWriter, WritesWhatIsReadBackAsTheSameOptions) {
  const wchar_t* const kLines[] = {
      LR"(/install=A,B /logdir="C:\Program Files"\Kiv /packagedir="D:\my pkg\\" /mode=offline)",
      LR"(/a="x"y /b=C:\dir\ /c=\\server\share\ /d="a\\\"b" /e=a"\"quoted\""c /f="  " /crash)",
      LR"(/cleanDirs="C:\a b\|D:\c\\" /p.name="x|y" -q:" -dash /slash " /r="\\" /s=\"\\\")",
      LR"("a plain \"argument\"" /t="tab	here" /u=-5 /v="" plain\ /w=/x)",
      LR"(/caret=a^b^^ /pct=%PATH%"%x%" /quotes=\"\"\" /q2="\"\"" /ends=x\\\\ /e= /f:"" /g="a""b" -- /a\b=\)",
      LR"(/t2="a	b\\" \"/h=\\\" /i="\\\"\\" /j="|^%!<>&" "\\" "\"")",
  };
  for (const wchar_t* line : kLines) {
    KivBasOptionList read;
    ASSERT_OK(read.Parse(line));
    KivBasString written;
    std::vector<std::wstring> expected;
    for (const KivBasOption& option : read) {
      // An option without a name is a plain argument and has its own writer.
      if (option.name.IsEmpty()) {
        ASSERT_OK(KivBasAppendArgument(option.value, written));
        expected.push_back(option.value.CStr());
      } else {
        ASSERT_OK(KivBasAppendOption(option.name, option.value, written));
        // An empty value is written without "=", so /v="" and /v both come back as "/v".
        expected.push_back(std::wstring(L"/") + option.name.CStr() + (option.value.IsEmpty() ? L"" : L"=") +
                           option.value.CStr());
      }
    }
    KivBasOptionList again;
    ASSERT_OK(again.Parse(written));
    // Stops the test on a difference, as the loop below indexes both lists by the size of the
    // first.
    ASSERT_EQ(again.Size(), read.Size()) << line << L"\n" << written.CStr();
    for (uint32_t i = 0; i < read.Size(); ++i) {
      EXPECT_EQ(std::wstring(again[i].name.CStr()), read[i].name.CStr()) << written.CStr();
      EXPECT_EQ(std::wstring(again[i].value.CStr()), read[i].value.CStr()) << written.CStr();
    }
    EXPECT_EQ(WindowsArguments(written.CStr()), expected) << written.CStr();
  }
}

TEST(CommandLineWriter, RefusesWhatCouldNotBeReadBackAndLeavesTheLine) {
  KivBasString line;
  ASSERT_OK(line.Assign(L" /kept"));
  for (const wchar_t* name : {L"", L"a b", L"a\tb", L"a\"b", L"a:b", L"a=b"})
    EXPECT_EQ(KivBasAppendOption(name, L"x", line), BAS_E_INVALIDARG) << name;
  // The view's length of 3 carries the null inside the value, where a terminated string would end
  // after "x".
  EXPECT_EQ(KivBasAppendOption(L"a", KivBasStringView(L"x\0y", 3), line), BAS_E_INVALIDARG);
  EXPECT_EQ(KivBasAppendArgument(L"", line), BAS_E_INVALIDARG);
  EXPECT_EQ(KivBasAppendArgument(KivBasStringView(L"\0", 1), line), BAS_E_INVALIDARG);
  EXPECT_STREQ(line.CStr(), L" /kept");

  // A name may hold a dash, a slash or a backslash, even at its end. The plain argument "-x" is
  // put in quotes, unlike an option.
  ASSERT_OK(KivBasAppendOption(L"a-b/c\\", L"", line));
  ASSERT_OK(KivBasAppendArgument(L"-x", line));
  EXPECT_STREQ(line.CStr(), LR"( /kept /a-b/c\ "-x")");
}

}  // namespace
