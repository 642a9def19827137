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
  for (const wchar_t* text : {L"", L"{11111111-1111-1111-1111-111111111111}", L"1111111-11111-1111-1111-111111111111",
                              L"11111111-1111-1111-1111-1111111111zz", L"0x111111-1111-1111-1111-111111111111"}) {
    EXPECT_EQ(KivBasGuid::Parse(text, id), BAS_E_BAD_FORMAT) << text;
  }
  EXPECT_EQ(KivBasGuid::Parse(L"11111111-1111-1111--123-111111111111", id), BAS_E_INVALIDARG);
  EXPECT_EQ(id, kSample);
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
