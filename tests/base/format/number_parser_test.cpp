#include "base/format/number_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/results.h"

namespace {

constexpr int kWhole = -1;

template <typename Value>
struct Case {
  const wchar_t* text;
  Value value;
  int stop;
};

// Both the lenient and the strict call store the value; only the strict one reports an early end.
template <typename Value>
void ExpectCases(std::initializer_list<Case<Value>> cases, auto parse) {
  for (const auto& [text, expected, stop_index] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    Value lenient = 99, strict = 99;
    const wchar_t* stop = L"unset";
    EXPECT_OK(parse(text, lenient, nullptr));
    EXPECT_EQ(parse(text, strict, &stop), stop_index == kWhole ? BAS_OK : BAS_E_INVALIDARG);
    EXPECT_EQ(lenient, expected);
    EXPECT_EQ(strict, expected);
    EXPECT_EQ(stop, stop_index == kWhole ? nullptr : text + stop_index);
  }
}

TEST(NumberParser, Signed) {
  ExpectCases<int32_t>({{L"", 0, kWhole},
                        {L"-", 0, kWhole},
                        {L"+1", 0, 0},
                        {L"12ab", 12, 2},
                        {L"2147483647", INT32_MAX, kWhole},
                        {L"2147483648", 214748364, 9},
                        {L"-2147483648", INT32_MIN, kWhole},
                        {L"0XFFFFFFFF", -1, kWhole},
                        {L"-0x80000001", -0x8000000, 10}},
                       KivBasParseInt32);
  ExpectCases<int64_t>({{L"abc", 0, 0},
                        {L"-9223372036854775808", INT64_MIN, kWhole},
                        {L"9223372036854775808", INT64_MAX / 10, 18},
                        {L"0xffffffffffffffff", -1, kWhole}},
                       [](auto text, auto& out, const wchar_t** stop) { return KivBasParseInt64(text, out, 0, stop); });
}

TEST(NumberParser, Unsigned) {
  ExpectCases<uint32_t>(
      {{L"0x", 0, 1}, {L"0x1F", 31, kWhole}, {L"4294967296", 429496729, 9}},
      [](auto text, auto& out, const wchar_t** stop) { return KivBasParseUInt32(text, out, 0, stop); });
  ExpectCases<uint32_t>({{L"0x1F", 0, 1}}, [](auto text, auto& out, const wchar_t** stop) {
    return KivBasParseUInt32(text, out, 10, stop);
  });
  ExpectCases<uint64_t>(
      {{L"0xfF", 255, kWhole}, {L"ffffffffffffffff0", UINT64_MAX, 16}},
      [](auto text, auto& out, const wchar_t** stop) { return KivBasParseUInt64(text, out, 16, stop); });

  uint64_t wide = 0;
  EXPECT_OK(KivBasParseUInt64A("18446744073709551615\xB1", wide));
  EXPECT_EQ(wide, UINT64_MAX);

  uint16_t narrow = 0;
  EXPECT_OK(KivBasParseUInt16(L"65537", narrow));
  EXPECT_EQ(KivBasParseUInt16(L"-2", narrow), BAS_E_INVALIDARG);
  EXPECT_EQ(narrow, 1);
}

TEST(NumberParser, Double) {
  const std::wstring long_fraction = L"0." + std::wstring(400, L'3');
  const std::pair<const wchar_t*, double> kCases[] = {
      {L"", 0},
      {L"  1", 0},
      {L"1,5", 1.5},
      {L"1.5x", 1.5},
      {L"+.25", 0.25},
      {L"-2.5E+2", -250},
      {L"5e-1", 0.5},
      {L"1e-800", 0},
      {L"7e", 7},
      {L"0e701", 0.0},
      {long_fraction.c_str(), 1.0 / 3},
  };
  for (const auto& [text, expected] : kCases) {
    double value = 99;
    EXPECT_OK(KivBasParseDouble(text, value)) << text;
    EXPECT_NEAR(value, expected, 1e-13) << text;
  }

  double value = 0;
  EXPECT_EQ(KivBasParseDouble(L"1e400", value), BAS_W_INFINITE);
  EXPECT_EQ(value, INFINITY);
  EXPECT_EQ(KivBasParseDouble(L"-1e99999999999", value), BAS_W_INFINITE);
  EXPECT_EQ(KivBasParseDouble(L"e5", value), BAS_E_INVALIDARG);
  EXPECT_EQ(value, -INFINITY);
}

}  // namespace
