#include "base/text/text_case.h"

#include "base/text/text_compare.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

TEST(TextCase, ConvertsBeyondAscii) {
  KivBasString text;
  EXPECT_OK(text.ToUpperInPlace());
  ASSERT_OK(text.Assign(L"a\u00E4\u0436_Z"));
  EXPECT_OK(text.ToUpperInPlace());
  EXPECT_EQ(text, L"A\u00C4\u0416_Z");
  KivBasTextToLowerAscii(text.Data());
  EXPECT_EQ(text, L"a\u00C4\u0416_z");

  wchar_t lower[6];
  size_t length = 0;
  EXPECT_EQ(KivBasTextToLower(lower, 5, text), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_OK(KivBasTextToLower(lower, 6, text, &length));
  EXPECT_STREQ(lower, L"a\u00E4\u0436_z");
  EXPECT_EQ(length, 5u);
}

TEST(TextCase, NeverCutsALongText) {
  KivBasString text;
  ASSERT_OK(text.Assign(std::wstring(0x7FFF, L'a')));
  EXPECT_OK(text.ToUpperInPlace());
  ASSERT_OK(text.PushBack(L'A'));
  EXPECT_EQ(text.ToLowerInPlace(), BAS_E_BAD_LENGTH);
  EXPECT_TRUE(text == std::wstring(0x8000, L'A'));
}

TEST(TextCompare, EachComparisonHasItsOwnOrder) {
  const struct {
    KivBasStringView a, b;
    int sensitive, no_case, ordinal, ascii;
  } cases[] = {
      {L"abc", L"ABC", 1, 0, 1, 0},         {L"abcd", L"ABC", 1, 1, 1, -1}, {L"\u00E4", L"\u00C4", 1, 0, 1, 32},
      {L"\u0100", L"\u00D0", 1, 1, -1, 48}, {L"_", L"a", -1, 1, -1, 30},    {{}, L"", 0, 0, 0, 0},
  };
  for (const auto& [a, b, sensitive, no_case, ordinal, ascii] : cases) {
    SCOPED_TRACE(testing::PrintToString(a));
    EXPECT_EQ(KivBasCompareText(a, b, KivBasCase::kSensitive), sensitive);
    EXPECT_EQ(KivBasCompareTextNoCase(a, b), no_case);
    EXPECT_EQ(KivBasCompareTextOrdinal(a, b), ordinal);
    EXPECT_EQ(KivBasCompareTextNoCaseAscii(a, b), ascii);
    EXPECT_EQ(KivBasCompareTextNoCaseAscii(b, a), -ascii);
  }
  EXPECT_EQ(KivBasCompareTextNoCaseN(L"abX", L"ABy", 2), 0);
  EXPECT_LT(KivBasCompareTextNoCaseAsciiA("\xE4", "a"), 0);
}

}  // namespace
