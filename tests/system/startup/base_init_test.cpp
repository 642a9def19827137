#include "system/startup/base_init.h"

#include "base/native/os_info.h"
#include "base/native/windows.h"
#include "tests/support/results.h"

TEST(BaseInit, GathersWhatKernel32Reports) {
  SYSTEM_INFO expected{};
  GetSystemInfo(&expected);
  EXPECT_EQ(KivBasGetSystemBasics().page_size, expected.dwPageSize);
  EXPECT_EQ(KivBasGetSystemBasics().allocation_granularity, expected.dwAllocationGranularity);
  EXPECT_EQ(KivBasGetSystemBasics().processor_count, static_cast<int32_t>(expected.dwNumberOfProcessors));
  EXPECT_TRUE(BasOsInfo().stored);
}

TEST(BaseInit, CountsCallsAndNeverGoesBelowZero) {
  ASSERT_EQ(KivBasInitCount(), 1);
  ASSERT_OK(BasFrameworkInit());
  EXPECT_EQ(KivBasInitCount(), 2);
  for (int call = 0; call < 3; ++call) BasFrameworkFinish();
  EXPECT_EQ(KivBasInitCount(), 0);
  EXPECT_NE(KivBasGetSystemBasics().page_size, 0u);
  ASSERT_OK(BasFrameworkInit());
  EXPECT_EQ(KivBasInitCount(), 1);
}
