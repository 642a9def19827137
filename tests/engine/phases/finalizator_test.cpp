#include "engine/phases/finalizator.h"

#include "api/post_install/organizer.h"
#include "api/post_install/steps.h"
#include "api/worker/payload.h"
#include "api/worker/requests.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "system/process/module_lookup.h"
#include "tests/engine/phases/phase_fixture.h"
#include "worker/operations/registry.h"

namespace {

using Finalizator = PhaseTest;

TEST_F(Finalizator, ReadsThePackagesOnlyAfterAnInstallAndAlwaysAnnouncesItsEnd) {
  const auto finalize = [this](KivSetupMode mode) {
    events.clear();
    EXPECT_OK(variables->SetUInt(svSetupMode, static_cast<uint32_t>(mode)));
    const KivBasResult result = KivSetupFinalizator(*context).Run();
    EXPECT_EQ(events, (Names{L"finalize_started", L"finalize_finished"}));
    return result;
  };
  ASSERT_OK(variables->SetString(svProductsCfgFN, scratch / L"products.cfg"));
  EXPECT_OK(finalize(KivSetupMode::kInstall));

  // The package is "a|b|c|d", one field short.
  scratch.Write(L"products.cfg", R"({"data_version":1,"params":[],"post_install_steps":[{"pck":"YXxifGN8ZA=="}]})");
  EXPECT_OK(finalize(KivSetupMode::kRepair));
  EXPECT_EQ(finalize(KivSetupMode::kInstall), BAS_E_INVALID_DATA);
  EXPECT_TRUE(requests.empty());
}

// The suite's storage module, from the build's own folder, while it lives.
class SuiteStorage {
 public:
  SuiteStorage() {
    KivBasString folder;
    EXPECT_OK(KivBasGetCallerModuleDirectory(folder));
    EXPECT_OK(KivBasPathCombine(KivBasPathParentViewOf(folder), L"bin", folder));
    EXPECT_OK(RegSetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kiv\\Framework\\Common\\Dir", folder));
  }
  ~SuiteStorage() {
    EXPECT_OK(RegDeleteKeyTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kiv\\Framework"));
    EXPECT_OK(RegDeleteKeyTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kiv\\Storage"));
  }
};

TEST_F(Finalizator, HasTheWorkerStoreOnlyAListThatGainedAStep) {
  constexpr uint32_t kStore = KivSetupStorePostInstallRequest::kCode;
  ASSERT_OK(variables->SetString(svProductsCfgFN, scratch / L"products.cfg"));
  ASSERT_OK(variables->SetUInt(svSetupMode, static_cast<uint32_t>(KivSetupMode::kInstall)));
  ASSERT_OK(variables->SetUInt(svSystemRestartMode, 1));
  // "tool.exe|/S||tool|ctx", with no address of its own, and then "tool.exe|/Q||tool|ctx", whose package is given.
  scratch.Write(L"products.cfg", R"({"data_version":1,"params":[],"post_install_steps":[)"
                                 R"({"pck":"dG9vbC5leGV8L1N8fHRvb2x8Y3R4"},{"pck":"dG9vbC5leGV8L1F8fHRvb2x8Y3R4"}]})");

  // A stored list that cannot be read is not replaced by the new steps alone.
  EXPECT_TRUE(Failed(KivSetupFinalizator(*context).Run()));
  EXPECT_EQ(requests.count(kStore), 0U);

  const SuiteStorage storage;
  ASSERT_OK(
      KivSetupPostInstallOrganizer().Save(LR"({"data_version":1,"post_install_steps":[{"context":"",)"
                                          LR"("download_id":"","package_id":"old","params":"","state":2,"url":""}]})",
                                          true));
  EXPECT_OK(KivSetupFinalizator(*context).Run());
  ASSERT_EQ(requests.count(kStore), 1U);
  KivSetupStorePostInstallRequest sent;
  ASSERT_OK(KivSetupReadPayload({requests[kStore].data(), static_cast<uint32_t>(requests[kStore].size())}, sent));
  EXPECT_EQ(sent.restart_mode, KivSetupRestartMode{1});
  KivSetupPostInstallStepList steps;
  ASSERT_OK(SetupJsonReadPostInstallSteps(sent.steps, steps));
  ASSERT_EQ(steps.Size(), 2U);
  EXPECT_EQ((Names{ToStd(steps[0].package_id), ToStd(steps[1].package_id), ToStd(steps[1].download_id),
                   ToStd(steps[1].params), ToStd(steps[1].context)}),
            (Names{L"old", L"tool", L"tool.exe", L" /S", L"ctx"}));
  EXPECT_EQ((std::pair{steps[0].state, steps[1].state}), (std::pair{2, 0}));
  EXPECT_TRUE(steps[1].url.View().StartsWith(L"http://") && steps[1].url.View().EndsWith(L"/download/"));

  // Once the worker has stored it, there is nothing to add.
  requests.clear();
  ASSERT_OK(KivSetupPostInstallOrganizer().Save(sent.steps, true));
  EXPECT_OK(KivSetupFinalizator(*context).Run());
  EXPECT_TRUE(requests.empty());
}

}  // namespace
