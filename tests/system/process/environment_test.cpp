#include "system/process/environment.h"

#include <vector>

#include "tests/support/environment_variable.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

TEST(Environment, QueriesTellTheSizeThatTheyNeed) {
  const EnvironmentVariable variable(L"KIV_TEST", L"12345");
  wchar_t array[6];
  KivBasTextBuffer small(array, 5);
  size_t needed = 0;
  EXPECT_EQ(KivBasQueryEnvironmentVariable(L"KIV_TEST", small, &needed), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, 6u);
  needed = 0;
  EXPECT_EQ(BasExpandEnvironment(L"%KIV_TEST%", small, &needed), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, 6u);

  // A capacity of 0x8000 characters is 0 when its bytes are cut to 16 bits.
  for (const size_t capacity : {6, 0x8000}) {
    std::vector<wchar_t> area(capacity);
    KivBasTextBuffer buffer(area.data(), capacity);
    EXPECT_OK(KivBasQueryEnvironmentVariable(L"kiv_test", buffer));
    EXPECT_EQ(buffer.View(), L"12345");
    buffer.Clear();
    EXPECT_OK(BasExpandEnvironment(L"%KIV_TEST%", buffer));
    EXPECT_EQ(buffer.View(), L"12345");
  }
}

TEST(Environment, AnEmptyVariableCountsAsUnset) {
  const std::wstring long_value(5000, L'v');
  EnvironmentVariable variable(L"KIV_TEST", nullptr);
  for (const wchar_t* unset : {L"", static_cast<const wchar_t*>(nullptr)}) {
    KivBasString value;
    variable.Set(long_value.c_str());
    EXPECT_OK(KivBasQueryEnvironmentVariableAlloc(L"KIV_TEST", value));
    EXPECT_EQ(ToStd(value), long_value);
    variable.Set(unset);
    EXPECT_EQ(KivBasQueryEnvironmentVariableAlloc(L"KIV_TEST", value), BAS_S_VARIABLE_NOT_SET);
    EXPECT_TRUE(value.IsEmpty());
  }
}

TEST(Environment, ExpandsInPlaceAndLeavesUnknownNames) {
  const EnvironmentVariable variable(L"KIV_TEST", L"a value that is longer than its name");
  KivBasString text;
  ASSERT_OK(text.Assign(L"%KIV_TEST%\\%KIV_UNSET%"));
  ASSERT_OK(BasExpandEnvironment(text, text));
  EXPECT_EQ(text, L"a value that is longer than its name\\%KIV_UNSET%");
  ASSERT_OK(BasExpandEnvironment({}, text));
  EXPECT_TRUE(text.IsEmpty());
}

TEST(Environment, TheBlockKeepsEveryNul) {
  const EnvironmentVariable variable(L"KIV_TEST", L"x");
  KivBasString block;
  ASSERT_OK(KivBasAssignEnvironmentBlock(block));
  EXPECT_TRUE(block.View().Contains(KivBasStringView(L"\0KIV_TEST=x\0", 12)));
  EXPECT_EQ(block.Find({L"\0\0", 2}), block.Length() - 2);
}

}  // namespace
