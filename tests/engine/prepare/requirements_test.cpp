#include <optional>

#include "engine/environment_check.h"
#include "engine/prepare/system_requirements.h"
#include "tests/support/environment_variable.h"
#include "tests/support/results.h"

namespace {

using enum KivSetupCheckResult;

struct Facts {
  uint32_t major = 6;
  uint32_t minor = 1;
  uint32_t service_pack = 0;
  uint64_t memory = 134'217'728;
  uint64_t disk = 104'857'600;
};

class Machine final : public KivSetupSystemRequirements {
 public:
  explicit Machine(Facts facts) : KivSetupSystemRequirements({}), facts_(facts) {}

  uint32_t GetOsMajorVersion() override { return facts_.major; }
  uint32_t GetOsMinorVersion() override { return facts_.minor; }
  uint32_t GetServicePackMajor() override { return facts_.service_pack; }
  KivBasResult GetTotalPhysicalMemory(uint64_t& bytes) override {
    bytes = facts_.memory;
    return BAS_OK;
  }
  KivBasResult GetFreeDiskSpace(uint64_t& bytes) override {
    bytes = facts_.disk;
    return BAS_OK;
  }

 private:
  Facts facts_;
};

class Instance {
 public:
  Instance() { EXPECT_OK(check_.Initialize()); }

  KivSetupCheckResult Check(KivSetupSystemRequirements&& machine = Machine({})) {
    KivSetupCheckResult result{};
    EXPECT_OK(check_.Run(machine, result));
    return result;
  }

 private:
  KivSetupEnvironmentCheck check_{{}};
};

TEST(EnvironmentCheck, NamesTheFirstRequirementThatIsNotMet) {
  const std::pair<Facts, KivSetupCheckResult> cases[] = {
      {{}, kOk},
      {{10, 0, 0, uint64_t{1} << 32, uint64_t{1} << 32}, kOk},
      {{5, 0, 4}, kOperatingSystem},
      {{5, 1, 1}, kOperatingSystem},
      {{5, 1, 2}, kOk},
      {{5, 2, 0, 0, 0}, kOperatingSystem},
      {{5, 2, 1}, kOk},
      {{.memory = 134'217'727, .disk = 0}, kMemory},
      {{.disk = 104'857'599}, kDiskSpace},
  };
  for (const auto& row : cases) EXPECT_EQ(Instance().Check(Machine(row.first)), row.second) << &row - cases;
}

TEST(EnvironmentCheck, OnlyOneSetupPassesAtATime) {
  Instance unfit;
  EXPECT_EQ(unfit.Check(Machine({.disk = 0})), kDiskSpace);
  std::optional<Instance> first(std::in_place);
  EXPECT_EQ(first->Check(), kOk);
  Instance second;
  EXPECT_EQ(second.Check(), kAlreadyRunning);
  EXPECT_EQ(first->Check(), kOk);
  first.reset();
  EXPECT_EQ(second.Check(), kOk);
}

TEST(SystemRequirements, AsksTheRealMachine) {
  EXPECT_EQ(Instance().Check(KivSetupSystemRequirements({})), kOk);

  const EnvironmentVariable unset[] = {{L"TMP", nullptr}, {L"TEMP", nullptr}, {L"USERPROFILE", nullptr}};
  bool enough = true;
  EXPECT_EQ(KivSetupSystemRequirements({}).IsDiskSpaceEnough(enough), BAS_E_PATH_NOT_FOUND);
}

}  // namespace
