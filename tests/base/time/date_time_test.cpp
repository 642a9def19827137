#include "base/time/date_time.h"

#include <gtest/gtest.h>

#include "tests/support/results.h"

namespace {

constexpr uint64_t kFileTimeOf1970 = 0x019DB1DED53E8000;
constexpr KivBasDateTime kMonday{.year = 2026, .month = 12, .day_of_week = 1, .day = 21, .hour = 4, .minute = 22};

TEST(DateTime, KnowsItsLimitsAndNever) {
  KivBasDateTime time = kMonday;
  EXPECT_EQ(time.FromFileTime(kFileTimeOf1970 - 1), BAS_E_TIME_BEFORE_1970);
  EXPECT_EQ(time.FromFileTime(UINT64_MAX - 1), BAS_E_INVALID_TIME);
  EXPECT_TRUE(time.Equals(kMonday));
  EXPECT_OK(time.FromFileTime(kFileTimeOf1970));
  EXPECT_TRUE(time.Equals(KivBasDateTime()));

  uint64_t file_time = 0;
  KivBasString text;
  EXPECT_EQ(time.FromFileTime(UINT64_MAX), BAS_S_TIME_NEVER);
  EXPECT_EQ(time.year, 1600);
  EXPECT_EQ(time.ToFileTime(file_time), BAS_S_TIME_NEVER);
  EXPECT_EQ(file_time, UINT64_MAX);
  EXPECT_EQ(time.FormatAsLocal(KivBasTimeStyle::kIso8601, text), BAS_E_TIME_BEFORE_1970);
}

TEST(DateTime, RefusesFieldsOutOfRange) {
  uint64_t file_time;
  std::tm fields;
  KivBasString text;
  EXPECT_EQ(KivBasDateTime{.year = 1969}.ToFileTime(file_time), BAS_E_TIME_BEFORE_1970);
  EXPECT_EQ((KivBasDateTime{.month = 2, .day = 30}).ToFileTime(file_time), BAS_E_INVALIDARG);
  EXPECT_EQ(KivBasDateTime{.year = 30828}.ToTm(fields), BAS_E_INVALID_TIME);
  EXPECT_EQ(KivBasDateTime{.day = 0}.ToTm(fields), BAS_E_INVALID_TIME);
  EXPECT_EQ(KivBasDateTime{.month = 13}.Format(KivBasTimeStyle::kRfc1123, text), BAS_E_INVALID_TIME);
  EXPECT_EQ(KivBasDateTime{.year = 10000}.FormatWithPattern(L"%Y", text), BAS_E_YEAR_TOO_LARGE);
  EXPECT_EQ(kMonday.FormatWithPattern(L"", text), BAS_E_FAIL);
  EXPECT_EQ(kMonday.Format(KivBasTimeStyle{3}, text), BAS_E_NOT_SUPPORTED);
}

TEST(DateTime, WritesOffsets) {
  const struct {
    int32_t hours, minutes;
    const wchar_t *iso, *rfc;
  } cases[] = {
      {-5, 30, L"2026-12-21T04:22:00-05:30", L"Mon, 21 Dec 2026 04:22:00 -0530"},
      {-5, -30, L"2026-12-21T04:22:00-05:30", L"Mon, 21 Dec 2026 04:22:00 -0530"},
      {0, -30, L"2026-12-21T04:22:00-00:30", L"Mon, 21 Dec 2026 04:22:00 -0030"},
      {0, 45, L"2026-12-21T04:22:00+00:45", L"Mon, 21 Dec 2026 04:22:00 +0045"},
      {1, 0, L"2026-12-21T04:22:00+01:00", L"Mon, 21 Dec 2026 04:22:00 +0100"},
      {0, 0, L"2026-12-21T04:22:00Z", L"Mon, 21 Dec 2026 04:22:00 +0000"},
  };
  KivBasString text;
  for (const auto& [hours, minutes, iso, rfc] : cases) {
    ASSERT_OK(kMonday.FormatIso8601(text, hours, minutes));
    EXPECT_STREQ(text.CStr(), iso);
    ASSERT_OK(kMonday.Format(KivBasTimeStyle::kRfc1123, text, hours, minutes));
    EXPECT_STREQ(text.CStr(), rfc);
  }
}

}  // namespace
