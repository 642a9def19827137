#include "engine/phases/finalizator.h"

#include "tests/engine/phases/phase_fixture.h"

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

}  // namespace
