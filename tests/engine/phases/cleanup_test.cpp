#include "engine/phases/cleanup.h"

#include "api/results.h"
#include "api/worker/requests.h"
#include "engine/products/product_manager.h"
#include "tests/engine/phases/phase_fixture.h"
#include "tests/support/environment_variable.h"
#include "tests/support/timing.h"

namespace {

class Cleanup : public PhaseTest {
 protected:
  struct SetupProduct final : KivSetupProductManager {
    KivBasResult RemoveSetup() override {
      removed = true;
      return BAS_OK;
    }
    bool removed = false;
  };

  void SetUp() override {
    PhaseTest::SetUp();
    context->SetProductManager(&setup);
    scratch.Write(L"base\\Setup\\kivsetupwrkx.exe", "worker");
    ASSERT_OK(variables->SetString(svSetupWrkDir, scratch / L"base\\Setup"));
  }

  KivBasResult Run() {
    journal.clear();
    requests.clear();
    return KivSetupCleanup(*context).Run();
  }

  KivSetupArmCleanupRequest Armed() {
    KivSetupArmCleanupRequest request;
    const std::vector<uint8_t>& payload = requests[request.kCode];
    EXPECT_OK(KivSetupReadPayload({payload.data(), payload.size()}, request));
    return request;
  }

  void ExpectTheSetupToStay() {
    EXPECT_OK(Run());
    EXPECT_FALSE(setup.removed);
    EXPECT_EQ(ToNames(Armed().folders), Names{scratch / L"temp"});
    EXPECT_EQ(ToStd(Armed().program), scratch / L"base\\Setup\\kivsetupwrkx.exe");
  }

  SetupProduct setup;
};

TEST_F(Cleanup, TheSetupGoesWithTheLastProductThatNeedsIt) {
  const EnvironmentVariable temp(L"TMP", scratch.MakeFolder(L"user").c_str());
  AddProduct(L"alone", {.installed = true, .standalone = true});
  ProductScript& last = AddProduct(L"last", {.installed = true});
  ASSERT_OK(backup->SetComponent({}, L"p_lastx", 1, {}));
  ExpectTheSetupToStay();

  last.installed = false;
  EXPECT_OK(Run());
  EXPECT_TRUE(setup.removed);
  // The copy that deletes the folders sets its own aside for the restart, last.
  const std::wstring folder = L"user\\KivClean_2cd25579-8334-42dd-901a-6c98f5133bca";
  EXPECT_EQ(ToNames(Armed().folders), (Names{scratch / L"base\\Setup", scratch / L"base\\Setup.new",
                                             scratch / L"base\\Setup.previous", scratch / L"temp", scratch / folder}));
  EXPECT_EQ(ToStd(Armed().program), scratch / (folder + L"\\kivsetupwrkx.exe"));
  EXPECT_EQ(scratch.Read(folder + L"\\kivsetupwrkx.exe"), "worker");
  EXPECT_FALSE(requests.contains(KivSetupDeleteTreeAtRebootRequest::kCode));
}

TEST_F(Cleanup, TheSetupStaysForARecordedProductWhoseModuleIsNotLoaded) {
  ASSERT_OK(backup->SetComponent(L"absent", L"core", 1, {}));
  ExpectTheSetupToStay();
  ASSERT_OK(backup->RemoveProduct(L"absent"));
  ASSERT_OK(backup->SetComponent({}, L"p_absentx", 1, {}));
  ExpectTheSetupToStay();
}

TEST_F(Cleanup, AnUnneededProductGetsAnotherPassOnceNothingInstalledRequiresIt) {
  ProductScript& base = AddProduct(L"a", {.mode = KivSetupMode::kNone, .installed = true, .uninstall_need = true});
  ProductScript& dependant = AddProduct(L"b", {.required = {L"a"}, .installed = true});
  ExpectTheSetupToStay();
  EXPECT_EQ(journal, (Names{L"b.product_cleanup", L"a.product_cleanup"}));

  dependant.installed = false;
  base.result = BAS_E_FAIL;
  ExpectTheSetupToStay();

  base.result = BAS_OK;
  EXPECT_EQ(Run(), KIV_S_SETUP_ANOTHER_PASS);
  EXPECT_EQ(base.mode, KivSetupMode::kUninstall);
  EXPECT_TRUE(requests.empty());
}

TEST_F(Cleanup, ArmsNothingWithoutAFolderOrAWorkerToDeleteItWith) {
  const EnvironmentVariable temp(L"TMP", scratch.MakeFolder(L"user").c_str());
  AddProduct(L"kept", {.installed = true});
  ASSERT_OK(variables->SetString(svTempBaseDir, L""));
  EXPECT_OK(Run());
  EXPECT_TRUE(requests.empty());

  // Removing everything needs a copy of the worker outside the folders.
  scripts[L"kept"].installed = false;
  ASSERT_OK(variables->SetString(svSetupWrkDir, scratch / L"nowhere"));
  EXPECT_TRUE(Failed(Run()));
  EXPECT_FALSE(requests.contains(KivSetupArmCleanupRequest::kCode));
}

// Products that each ask to go while none is installed, all of them recorded, each requiring another and names of no
// product. Looking through the requirements of every product for each, or through the loaded ones for each recorded
// one, would cost their square.
TEST(CleanupOfMany, CostsWhatTheProductsAndTheirRequirementsNumber) {
  constexpr size_t kNamesOfNoProduct = 16;
  struct Products final : Cleanup {
    explicit Products(size_t count) {
      SetUp();
      for (size_t index = 0; index < count; ++index) {
        const std::wstring name = L"p" + std::to_wstring(index);
        Names required;
        for (size_t gone = 0; gone < kNamesOfNoProduct; ++gone) required.push_back(L"gone" + std::to_wstring(gone));
        if (index > 0) required.push_back(L"p" + std::to_wstring((index - 1) / 2));
        AddProduct(name, {.required = required, .uninstall_need = true});
        EXPECT_OK(backup->SetComponent(name, L"core", 1, {}));
      }
    }
    void TestBody() override {}
    void operator()() {
      EXPECT_OK(Run());
      EXPECT_TRUE(setup.removed);
    }
  };
  const ScratchFolder user;
  const EnvironmentVariable temp(L"TMP", user.path().c_str());
  for (const double growth : GrowthInSteps(128, [](size_t count) { return Products(count); }))
    EXPECT_LT(growth, kLinearGrowthBound);
}

}  // namespace
