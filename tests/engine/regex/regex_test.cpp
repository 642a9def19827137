#include "engine/regex/regex.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

bool Matches(KivBasStringView pattern, KivBasStringView text) {
  KivSetupRegex regex;
  KivSetupRegexMatch match;
  EXPECT_OK(regex.Compile(pattern));
  EXPECT_OK(regex.Search(text, 0, match));
  return match.whole.matched;
}

TEST(Regex, ReadsTheSyntaxThatPythonLacks) {
  const struct {
    KivBasStringView pattern, match, mismatch;
  } cases[] = {
      {LR"(\e\cJ\x{1263A}\0101\q)",
       L"\x1B\n\x263A"
       L"aq",
       L"ecJ"},
      {LR"(\0a)", {L"\0a", 2}, L"a"},
      {L"\xE9", L"\xE9", L"\xC9"},
      {L"*a**", L"*aa*", L"*aa"},
      {L"a{x}b{}c{1", L"a{x}b{}c{1", L"abc"},
      {L"a{3,2}|b", L"b", L"aaa"},
      {LR"((a)\g1\g{1})", L"AAA", L"Aaa"},
      {LR"((a)?b\1)", L"b", L"ba"},
      {LR"((a)\2|b)", L"b", L"a"},
      {LR"(.\<a\>.)", L" a-", L"_a-"},
      {LR"(a\B.)", L"ab", L"a-"},
      {LR"(.?\`a\'.?)", L"a", L"a\n"},
      {LR"(a\z\n?)", L"a", L"a\n"},
      {LR"(a\Z.?)", L"a\n\n", L"a\nb"},
      {LR"(\l\u\L\U)", L"Aa12", L"aAaA"},
      {LR"(\s)", L"\v", L"\f"},
      {LR"([\b\W]+)", L"\bw", L"-"},
      {L"[[:xdigit:][:blank:]]+[^[:cntrl:]]", L"0f\tz", L"0f\t\x1F"},
      {L"[[:alpha:]-][[:alnum:]]", L"-1", L"11"},
  };
  for (const auto& [pattern, match, mismatch] : cases) {
    SCOPED_TRACE(testing::PrintToString(pattern));
    EXPECT_TRUE(Matches(pattern, match));
    EXPECT_FALSE(Matches(pattern, mismatch));
  }
}

TEST(Regex, KeepsItsPatternAfterASyntaxError) {
  KivSetupRegex regex;
  ASSERT_OK(regex.Compile(L"ok"));
  for (const wchar_t* pattern :
       {L"a)",    L"(",       L"(a",         L"(?",        L"(?<a)", L"[",        L"[]",           L"[a-",
        L"[z-a]", L"[a-\\d]", L"[[:none:]]", L"[[:alpha]", L"\\",    L"\\c",      L"\\c\t",        L"\\x4",
        L"\\x{}", L"\\x{4",   L"\\01x",      L"\\g0",      L"\\g{}", L"a{1,2,3}", L"a{4294967296}"}) {
    EXPECT_EQ(regex.Compile(pattern), BAS_E_INVALID_DATA) << pattern;
  }
  KivSetupRegexMatch match;
  EXPECT_OK(regex.Search(L"ok", 0, match));
  EXPECT_TRUE(match.whole.matched);
  EXPECT_EQ(regex.pattern(), L"ok");
}

TEST(Regex, StartsInTheMiddleAndSeesWhatCameBefore) {
  KivSetupRegex regex;
  KivSetupRegexMatch match;
  ASSERT_OK(regex.Compile(L"^(b)c"));
  ASSERT_OK(regex.Search(L"a\nbc", 2, match));
  ASSERT_TRUE(match.whole.matched);
  EXPECT_EQ(std::tuple(match.before.last, match.whole.first, match.groups[0].last, match.after.first),
            std::tuple(2u, 2u, 3u, 4u));

  ASSERT_OK(regex.Search(L"a bc", 2, match));
  EXPECT_FALSE(match.before.matched || match.whole.matched || match.after.matched || match.groups[0].matched);
}

TEST(Regex, ForgetsTheGroupsOfAFailedLookAheadOrPossessiveRepeat) {
  for (const wchar_t* pattern : {L"(?=(a))b|a", L"(?!(a))b|a", L"(a)++b|a"}) {
    KivSetupRegex regex;
    KivSetupRegexMatch match;
    ASSERT_OK(regex.Compile(pattern));
    ASSERT_OK(regex.Search(L"a", 0, match));
    EXPECT_TRUE(match.whole.matched && !match.groups[0].matched) << pattern;
  }
}

TEST(Regex, NeverOverflowsTheStack) {
  const std::wstring long_text(200'000, L'a');
  for (const wchar_t* pattern : {L"a*", L"[a-z]+?", L"(aa)*+"}) EXPECT_TRUE(Matches(pattern, long_text)) << pattern;

  KivSetupRegex regex;
  KivSetupRegexMatch match;
  EXPECT_EQ(regex.Compile(std::wstring(100'000, L'(')), BAS_E_OUTOFMEMORY);
  ASSERT_OK(regex.Compile(L"((?!b)a)*"));
  EXPECT_EQ(regex.Search(long_text, 0, match), BAS_E_OUTOFMEMORY);
}

TEST(Regex, ReportsALackOfMemory) {
  KivSetupRegex regex;
  KivSetupRegexMatch match;
  FailEachAllocation([&] { return regex.Compile(L"(?=(a))(?:a|[b-d]|literal text)*+"); },
                     [&] { EXPECT_EQ(regex.pattern(), L""); });
  FailEachAllocation([&] { return regex.Search(L"ab", 0, match); }, [&] { EXPECT_FALSE(match.whole.matched); });
  EXPECT_TRUE(match.whole.matched);
}

}  // namespace
