#include "api/post_install/organizer.h"

#include <string>

#include "tests/support/results.h"
#include "tests/support/timing.h"

namespace {

// Each step, of a package of its own or of one given before, used to be looked for among all the steps before it.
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
  const size_t kSmallest = 256;
  const size_t kGrowth = static_cast<size_t>(kGrowthSizeRatio);
  for (size_t count = kSmallest; count < kSmallest * kGrowth * kGrowth * kGrowth; count *= kGrowth)
    EXPECT_LT(TimeGrowth(adding(count), adding(count * kGrowth)), kLinearGrowthBound) << count;
}

}  // namespace
