#include "api/post_install/organizer.h"

#include <string>

#include "tests/support/results.h"
#include "tests/support/timing.h"

namespace {

// Steps of many packages, each package given twice. Looking for each among all the steps before it would cost their
// square.
TEST(PostInstallOrganizer, ManyStepsCostWhatTheirNumberDoes) {
  const auto adding = [](size_t count) {
    KivSetupPostInstallStepList steps;
    for (size_t index = 0; index < count; ++index) {
      KivSetupPostInstallStep step;
      EXPECT_OK(step.package_id.Assign(L"package" + std::to_wstring(index % (count / 2))));
      EXPECT_OK(steps.PushBack(std::move(step)));
    }
    return [steps = std::move(steps)] {
      KivSetupPostInstallOrganizer organizer;
      EXPECT_OK(organizer.AddSteps(steps));
    };
  };
  for (const double growth : GrowthInSteps(256, adding)) EXPECT_LT(growth, kLinearGrowthBound);
}

}  // namespace
