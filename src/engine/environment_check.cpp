#include "engine/environment_check.h"

#include "engine/prepare/system_requirements.h"

namespace {

struct Requirement {
  KivBasResult (KivSetupSystemRequirements::*ask)(bool& met);
  KivSetupCheckResult if_unmet;
};

constexpr Requirement kRequirements[] = {
    {&KivSetupSystemRequirements::IsOsSupported, KivSetupCheckResult::kOperatingSystem},
    {&KivSetupSystemRequirements::IsMemoryEnough, KivSetupCheckResult::kMemory},
    {&KivSetupSystemRequirements::IsDiskSpaceEnough, KivSetupCheckResult::kDiskSpace},
};

}  // namespace

KivBasResult KivSetupEnvironmentCheck::Run(KivSetupSystemRequirements& requirements, KivSetupCheckResult& result) {
  for (const auto& [ask, if_unmet] : kRequirements) {
    bool met = false;
    KIV_TRY((requirements.*ask)(met));
    if (!met) {
      result = if_unmet;
      return BAS_OK;
    }
  }
  result = ClaimInstance() ? KivSetupCheckResult::kOk : KivSetupCheckResult::kAlreadyRunning;
  return BAS_OK;
}

// Takes the mutex without looking first: between a look and the taking another setup could win it.
bool KivSetupEnvironmentCheck::ClaimInstance() {
  KivBasCsGuard guard(lock_);
  if (!claimed_) claimed_ = Succeeded(instance_.Acquire());
  return claimed_;
}
