#include "base/format/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "base/format/number_writer.h"
#include "base/native/ntdll.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/results.h"

namespace {

template <typename... Args>
std::wstring F(KivBasStringView format, const Args&... args) {
  KivBasString text;
  EXPECT_OK(text.Format(format, args...));
  return {text.begin(), text.end()};
}

TEST(Format, CopiesWhatIsNoConversion) {
  EXPECT_EQ(F(L"100%"), L"100%");
  EXPECT_EQ(F(L"%q %5.2F %ws %n %\u00e9 %l|%d", 7), L"%q %5.2F %ws %n %\u00e9 %l|7");
  EXPECT_EQ(F(L"%5%%wd%5c%d", L'x', 7), L"%x7");
}

TEST(Format, Integers) {
  EXPECT_EQ(F(L"%-5d|%05d|%5d|% d|%+d|%+u", -3, -3, -3, 3, 3, 5), L"-3   |-0003|   -3| 3|+3|5");
  EXPECT_EQ(F(L"%#o|%#o|%#08x|%#X|%#x|%x", 8, 0, 31, 31, 0, -1), L"010|0|0x00001f|0X1F|0|ffffffff");
  EXPECT_EQ(F(L"[%.0d]%05.2d|%.40d", 0, 7, 1), L"[]   07|" + std::wstring(31, L'0') + L"1");
  EXPECT_EQ(F(L"%hhd %hd %hhx %hu %I32d", 0x1FF, 0x18000, -1, -1, 0x100000002), L"-1 -32768 ff 65535 2");
  EXPECT_EQ(F(L"%I64d %020llu %u", INT64_MIN, 42u, UINT64_MAX),
            L"-9223372036854775808 00000000000000000042 18446744073709551615");
  EXPECT_EQ(F(L"%d %08x", BAS_E_FAIL, BAS_E_FAIL), L"-536805344 e0010020");
  EXPECT_EQ(F(L"%p %8p", reinterpret_cast<void*>(0xAB), 0xAB), L"ab 000000ab");
}

TEST(Format, StarsTakeArgumentsAndANegativeWidthAlignsLeft) {
  EXPECT_EQ(F(L"%*d|%*d|%*.*s|", 4, 1, -4, 2, -4, 2, L"abc"), L"   1|2   |ab  |");
}

TEST(Format, Texts) {
  KivBasString string;
  ASSERT_OK(string.Assign(L"string"));
  wchar_t wide[] = L"counted!";
  char narrow[] = "narrow!";
  const UNICODE_STRING counted_wide{14, 18, wide};
  const ANSI_STRING counted_narrow{6, 8, narrow};
  EXPECT_EQ(F(L"%s %ls %hs [%s] %wZ %Z", string, string.Mid(1, 3), "ansi", KivBasStringView(), &counted_wide,
              &counted_narrow),
            L"string tri ansi [] counted narrow");

  const wchar_t* null = nullptr;
  EXPECT_EQ(F(L"%s|%.3s|%8s", null, null, null), L"(null)|(nu|  (null)");
  EXPECT_EQ(F(L"[%5hs][%5s][%05s][%-4.2hs]", "", L"", L"a", "abc"), L"[][     ][    a][ab  ]");
  EXPECT_EQ(F(L"%hs", std::string(2000, 'n')), std::wstring(2000, L'n'));
}

TEST(Format, Doubles) {
  const struct {
    const wchar_t* format;
    double value;
    const wchar_t* text;
  } kCases[] = {
      {L"%.2f", 0.006, L"0.01"},
      {L"%.2f", 0.0006, L"0.00"},
      {L"%8.1f", 9.96, L"    10.0"},
      {L"%.0f", 0.5, L"1"},
      {L"%.0f", 2.5, L"3"},
      {L"%.2f", 0.125, L"0.13"},
      {L"%#.0f", 3, L"3."},
      {L"%08.2f", -1.5, L"-0001.50"},
      {L"%f", -0.0, L"0.000000"},
      {L"%g", 100000, L"100000"},
      {L"%g", 1000000, L"1e+06"},
      {L"%g", 999999.75, L"1e+06"},
      {L"%g", 0.0001, L"0.0001"},
      {L"%G", 0.00001, L"1E-05"},
      {L"%g", 0, L"0"},
      {L"%#g", 0, L"0.00000"},
      {L"%.0g", 25, L"3e+01"},
      {L"%g", 12.5, L"12.5"},
      {L"%e", 0, L"0.000000e+00"},
      {L"%E", 12345.678, L"1.234568E+04"},
      {L"%14e", 1e-100, L" 1.000000e-100"},
      {L"%05f", INFINITY, L"00inf"},
      {L"%+f", INFINITY, L"+inf"},
      {L"%-6f", -INFINITY, L"-inf  "},
      {L"%G", -NAN, L"nan"},
      {L"%.25f", 0.5, L"0.50000000000000000000"},
  };
  for (const auto& [format, value, text] : kCases) EXPECT_EQ(F(format, value), text) << format;
  EXPECT_EQ(F(L"%.20f", -1.7e308).size(), 1u + 309 + 1 + 20);
}

TEST(Format, AWrongOrMissingArgumentFailsAndKeepsTheString) {
  KivBasString text;
  ASSERT_OK(text.Assign(L"kept"));
  EXPECT_EQ(text.Format(L"%s", 5), BAS_E_INVALIDARG);
  EXPECT_EQ(text.Format(L"%d", L"five"), BAS_E_INVALIDARG);
  EXPECT_EQ(text.AppendFormat(L"%d %f", 1), BAS_E_INVALIDARG);
  EXPECT_EQ(KivBasStringBuffer(text).AppendFormat(L"more%c"), BAS_E_INVALIDARG);
  EXPECT_STREQ(text.CStr(), L"kept");
  EXPECT_EQ(KivBasStringBuffer(text).Format(L"%c"), BAS_E_INVALIDARG);
  EXPECT_TRUE(text.IsEmpty());
}

TEST(Format, TheOutputMayBeAnArgumentAtAnyLength) {
  for (const size_t length : {3, 255, 256, 5000}) {
    const std::wstring half(length, L'h');
    KivBasString text;
    ASSERT_OK(text.Assign(half));
    ASSERT_OK(text.Format(L"%s|%s", text, text));
    ASSERT_OK(KivBasStringBuffer(text).AppendFormat(L"%s", text));
    EXPECT_EQ(text.CStr(), half + L"|" + half + half + L"|" + half);
  }
}

TEST(Format, AFixedBufferIsCutAndTerminated) {
  wchar_t buffer[6] = L"?????";
  uint32_t count = 0;
  EXPECT_EQ(KivBasFormatFixed(buffer, 0, L"a", {}), BAS_E_INVALIDARG);
  EXPECT_EQ(buffer[0], L'?');
  EXPECT_EQ(KivBasFormatFixed(buffer, 4, L"a%4d", {12}, &count), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_STREQ(buffer, L"a  ");
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(buffer[4], L'?');
  EXPECT_OK(KivBasFormatFixedCp(KivBasEncoding::kUtf8, buffer, 6, L"%5hs", &count, "\xE2\x82\xAC"));
  EXPECT_STREQ(buffer, L"    \u20ac");
  EXPECT_EQ(KivBasFormatFixedCp(KivBasEncoding{6}, buffer, 6, L"%hs", nullptr, "a"), BAS_E_NOT_AVAILABLE);
}

TEST(NumberWriter, ShowsBitsOutsideRadixTenAndReportsTheFieldLength) {
  wchar_t buffer[80] = {};
  KivBasTextCursor cursor{buffer, std::end(buffer)};
  ASSERT_OK(KivBasFormatInt32Fixed(cursor, -2, 16));
  ASSERT_OK(KivBasFormatIntegerToString(cursor, -128));
  ASSERT_OK(KivBasFormatInt64Fixed(cursor, -1, 2));
  EXPECT_EQ(buffer, L"fffffffe-128" + std::wstring(64, L'1'));

  uint32_t length = 0;
  EXPECT_EQ(KivBasFormatUInt32Fixed(cursor, 1, 0, {.width = 9}, &length), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(length, 9u);
  EXPECT_EQ(KivBasFormatUInt32Fixed(cursor, 1, 1), BAS_E_INVALIDARG);

  wchar_t digits[8];
  EXPECT_EQ(KivBasFormatUInt64Decimal(12345678, digits), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_OK(KivBasFormatUInt64Decimal(1234567, digits));
  EXPECT_STREQ(digits, L"1234567");
}

TEST(Format, AFailedAllocationKeepsTheString) {
  KivBasString text;
  ASSERT_OK(text.Assign(L"kept"));
  FailEachAllocation([&] { return text.Format(L"%2000d", 1); }, [&] { EXPECT_STREQ(text.CStr(), L"kept"); });
  EXPECT_EQ(text.Length(), 2000u);
}

}  // namespace
