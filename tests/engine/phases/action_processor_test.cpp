#include "engine/products/action_processor.h"

#include <sstream>
#include <string>
#include <vector>

#include "base/encoding/base64.h"
#include "engine/products/product_manager.h"
#include "engine/worker/worker_process.h"
#include "log/core/context/instance.h"
#include "log/deliverable.h"
#include "settings.h"
#include "tests/engine/phases/phase_fixture.h"

namespace {

// A worker that is there at once. Its requests go to the fixture's router.
class ReadyWorker final : public KivSetupWorkerProcess {
 public:
  KivBasResult Start(KivBasStringView) override { return BAS_OK; }
  KivBasResult Stop(uint32_t) override { return BAS_OK; }
};

// The clear text of a scrambled message, as tools/logs.py reads it.
std::string Unscramble(const std::string& line) {
  constexpr size_t kKeySize = sizeof kSettingLogScrambleKeys / 16;
  KivBasByteVector payload;
  if (line.empty() || line[0] != 'a' || Failed(KivBasBase64Decode(KivBasStringViewA(line.c_str() + 1), payload)) ||
      payload.Size() < 2) {
    return line;
  }
  std::string clear;
  const uint8_t* key = kSettingLogScrambleKeys + payload[0] * kKeySize;
  for (size_t i = 1; i < payload.Size(); ++i) clear += static_cast<char>(payload[i] ^ key[(i - 1) % kKeySize]);
  return clear.substr(1);
}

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

  // Sends the processor's own records to processor.log.
  void CaptureTraces() {
    LogStart();
    ASSERT_OK(log.Initialize());
    ASSERT_OK(log.ApplyConfigurationText(
        L"[bare]\nType = Layout\nLayoutType = Custom\nFormat = %severity %msg\n"
        L"[captured]\nType = Appender\nAppenderType = File\nLayout = bare\nFileName = " +
        ToStd(KivBasStringView(scratch / L"processor.log")) + L"\n[SETUP.ACTIONPROCESSOR]\nAddAppenders = captured"));
  }

  // The severity and the clear message of each record of the processor's logger.
  std::vector<std::string> Traces() const {
    std::vector<std::string> traces;
    std::istringstream lines(scratch.Read(L"processor.log"));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t blank = line.find(' ');
      traces.push_back(line.substr(0, blank) + ' ' + Unscramble(line.substr(blank + 1)));
    }
    return traces;
  }

  SetupProduct setup;
  KivLogInstance log;
};

// A product's module cannot report a mode above 2 (its "exec_prod_finished" is refused then), so the mode is set as
// the variable. Without a statistics reporter, the final code goes nowhere.
TEST_F(ActionProcessor, TracesAnUnknownRestartModeWithItsValue) {
  CaptureTraces();
  KivBasRefPtr<ReadyWorker> worker;
  ASSERT_OK(worker.Create());
  ASSERT_OK(variables->SetUInt(svSystemRestartMode, 7));

  ASSERT_OK(KivSetupActionProcessor(*context, *worker).Exec());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[1].find(L"exec_finished{\"canceled\":0,\"data_version\":1,\"restart\":7,"), std::wstring::npos)
      << events[1];
  const std::vector<std::string> traces = Traces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "ERROR 'STR:unknown restart mode', 'DWORD:0x00000007'"),
            traces.end())
      << testing::PrintToString(traces);
}

// The clean-up passes start by telling every product setup_mode 0; the first that refuses ends them.
TEST_F(ActionProcessor, NamesTheProductThatRefusesTheModeOfACleanUpPass) {
  CaptureTraces();
  AddProduct(L"a");
  AddProduct(L"b", {.on_no_mode = BAS_E_ACCESS_DENIED});
  AddProduct(L"c");
  KivBasRefPtr<ReadyWorker> worker;
  ASSERT_OK(worker.Create());

  ASSERT_OK(KivSetupActionProcessor(*context, *worker).Exec());
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(Names(journal.end() - 2, journal.end()), (Names{L"a.mode", L"b.mode"})) << testing::PrintToString(journal);
  const std::vector<std::string> traces = Traces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "ERROR 'ERRORCODE:0xe0010058', 'STR:b'"), traces.end())
      << testing::PrintToString(traces);
}

}  // namespace
