#include "engine/variables.h"

#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

TEST(Variables, AreTextsThatConvertOnTheWayInAndOut) {
  KivSetupVariables variables;
  KivBasString text;
  uint32_t number = 0;
  ASSERT_OK(variables.SetBool(svMode, false));
  EXPECT_OK(variables.GetString(svMode, text));
  EXPECT_EQ(text, L"0");
  EXPECT_FALSE(variables.IsSet(svMode));

  ASSERT_OK(variables.SetUInt(svMode, 0x80000000));
  EXPECT_OK(variables.GetString(svMode, text));
  EXPECT_EQ(text, L"-2147483648");
  EXPECT_OK(variables.GetUInt(svMode, number));
  EXPECT_EQ(number, 0x80000000);

  ASSERT_OK(variables.SetString(svMode, L"0x10"));
  EXPECT_OK(variables.GetUInt(svMode, number));
  EXPECT_EQ(number, 16u);
  EXPECT_TRUE(variables.IsSet(svMode));
}

TEST(Variables, LeaveTheOutputAloneWithoutAReadableValue) {
  KivSetupVariables variables;
  bool flag = true;
  ASSERT_OK(variables.SetString(svBeta, L"no"));
  EXPECT_EQ(variables.GetBool(svBeta, flag), BAS_E_INVALIDARG);
  EXPECT_EQ(variables.GetBool(L"svbeta", flag), BAS_E_NOT_FOUND);
  EXPECT_OK(variables.Remove(svBeta));
  EXPECT_EQ(variables.Remove(svBeta), BAS_E_NOT_FOUND);
  EXPECT_EQ(variables.GetBool(svBeta, flag), BAS_E_NOT_FOUND);
  EXPECT_TRUE(flag);
}

}  // namespace
