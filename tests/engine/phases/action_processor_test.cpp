#include "engine/products/action_processor.h"

#include "engine/products/product_manager.h"
#include "engine/worker_process.h"
#include "tests/engine/phases/captured_log.h"
#include "tests/engine/phases/phase_fixture.h"

namespace {

// A worker that is there at once. Its requests go to the fixture's router.
class ReadyWorker final : public KivSetupWorkerProcess {
 public:
  KivBasResult Start(KivBasStringView) override { return BAS_OK; }
  KivBasResult StartOnPipe() override { return BAS_OK; }
  KivBasResult Stop(uint32_t) override { return BAS_OK; }
};

class ActionProcessor : public PhaseTest {
 protected:
  struct SetupProduct final : KivSetupProductManager {
    KivBasResult RemoveSetup() override { return BAS_OK; }
  };

  void SetUp() override {
    PhaseTest::SetUp();
    context->SetProductManager(&setup);
    ASSERT_OK(variables->SetString(svSetupWrkDir, scratch.MakeFolder(L"base\\Setup")));
  }

  SetupProduct setup;
};

// A product's module cannot report a mode above 2 (its "exec_prod_finished" is refused then), so the mode is set as
// the variable. Without a statistics reporter, the final code goes nowhere.
TEST_F(ActionProcessor, TracesAnUnknownRestartModeWithItsValue) {
  const CapturedLog log(scratch, L"SETUP.ACTIONPROCESSOR");
  KivBasRefPtr<ReadyWorker> worker;
  ASSERT_OK(worker.Create());
  ASSERT_OK(variables->SetUInt(svSystemRestartMode, 7));

  ASSERT_OK(KivSetupActionProcessor(*context, *worker).Exec());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[1].find(L"exec_finished{\"canceled\":0,\"data_version\":1,\"restart\":7,"), std::wstring::npos)
      << events[1];
  EXPECT_TRUE(log.Holds("ERROR 'STR:unknown restart mode', 'DWORD:0x00000007'"))
      << testing::PrintToString(log.Traces());
}

// The clean-up passes start by telling every product setup_mode 0; the first that refuses ends them.
TEST_F(ActionProcessor, NamesTheProductThatRefusesTheModeOfACleanUpPass) {
  const CapturedLog log(scratch, L"SETUP.ACTIONPROCESSOR");
  AddProduct(L"a");
  AddProduct(L"b", {.on_no_mode = BAS_E_ACCESS_DENIED});
  AddProduct(L"c");
  KivBasRefPtr<ReadyWorker> worker;
  ASSERT_OK(worker.Create());

  ASSERT_OK(KivSetupActionProcessor(*context, *worker).Exec());
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(Names(journal.end() - 2, journal.end()), (Names{L"a.mode", L"b.mode"})) << testing::PrintToString(journal);
  EXPECT_TRUE(log.Holds("ERROR 'ERRORCODE:0xe0010058', 'STR:b'")) << testing::PrintToString(log.Traces());
}

}  // namespace
