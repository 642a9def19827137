#include "base/guid.h"

#include <gtest/gtest.h>

#include <set>

#include "base/text/string.h"
#include "tests/support/results.h"

namespace {

constexpr KivBasGuid kSample{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0, 1, 2, 3, 4, 5, 6, 0xFF}};

TEST(Guid, TextFollowsTheOrderOfTheBytes) {
  KivBasString text;
  ASSERT_OK(text.Assign(L"old"));
  ASSERT_OK(kSample.ToString(text));
  ASSERT_OK(KivBasGuid().AppendToString(text));
  EXPECT_STREQ(text.CStr(), L"01234567-89ab-cdef-0001-0203040506ff00000000-0000-0000-0000-000000000000");

  KivBasGuid parsed;
  ASSERT_OK(KivBasGuid::Parse(L"01234567-89AB-cdef-0001-0203040506Ff", parsed));
  EXPECT_EQ(parsed, kSample);
}

TEST(Guid, MalformedTextLeavesTheOutputAlone) {
  KivBasGuid id = kSample;
  for (const wchar_t* text :
       {L"", L"{11111111-1111-1111-1111-111111111111}", L"1111111-11111-1111-1111-111111111111"}) {
    EXPECT_EQ(KivBasGuid::Parse(text, id), BAS_E_BAD_FORMAT) << text;
  }
  for (const wchar_t* text : {L"11111111-1111-1111--123-111111111111", L"-1111111-1111-1111-1111-111111111111",
                              L"11111111-1111-1111-1111-11111111-111"}) {
    EXPECT_EQ(KivBasGuid::Parse(text, id), BAS_E_INVALIDARG) << text;
  }
  EXPECT_EQ(id, kSample);
}

// A field holds the digits before the first character that is not one, and only the groups may begin with "0x".
TEST(Guid, FieldsEndQuietlyAtOtherCharacters) {
  const struct {
    const wchar_t* text;
    const char* bytes;
  } cases[] = {
      {L"11111111-1111-1111-1111-1111111111zz", "11111111111111111111111111111100"},
      {L"0x123456-0X12-0x1z-1111-111111111111", "00123456001200011111111111111111"},
      {L"12zz5678-1g11-zzzz-z1x1-0x11111111g1", "00000012000100000000001111111100"},
      {L"1-zzzzzz-1-11-0-x1-1111-1-111111111-", "00000001000100001111011111111101"},
  };
  for (const auto& entry : cases) {
    KivBasGuid id;
    ASSERT_OK(KivBasGuid::Parse(entry.text, id)) << entry.text;
    KivBasString text;
    ASSERT_OK(id.ToString(text));
    std::wstring digits(text.CStr());
    std::erase(digits, L'-');
    EXPECT_EQ(digits, std::wstring(entry.bytes, entry.bytes + 32)) << entry.text;
  }
}

TEST(Guid, CreatedValuesDiffer) {
  std::set<KivBasGuid> seen;
  for (int count = 0; count < 500; ++count) {
    KivBasGuid id;
    ASSERT_OK(KivBasGuid::Create(id));
    ASSERT_TRUE(seen.insert(id).second);
  }
}

}  // namespace
