// What the engine's side does with a worker that misbehaves, which the real one cannot be made to.

#include <string>
#include <vector>

#include "api/post_install/steps.h"
#include "api/worker/proxies.h"
#include "engine/worker_process.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/trace_recorder.h"

namespace {

class ScriptedRouter final : public KivFmwMessageRouter {
 public:
  KivBasResult Send(KivFmwSendKind, KivBasStringView, KivBasStringView, uint32_t, KivBasByteView, uint32_t* reply_code,
                    KivBasStream* reply, uint32_t) override {
    ++sent;
    KIV_TRY(result);
    *reply_code = code;
    return reply->Write(body.data(), body.size());
  }

  KivBasResult result = BAS_OK;
  uint32_t code = kWorkerReplyCode;
  std::string body;
  int sent = 0;
};

TEST(WorkerRoute, TakesOnlyAWholeReplyWithTheRightCode) {
  const std::tuple<uint32_t, std::string, KivBasResult> cases[] = {
      {200, {"\x21\x00\x01\x60", 4}, BAS_OK},  {200, {"\x58\x00\x01\xE0", 4}, BAS_E_ACCESS_DENIED},
      {200, {"\0\0\0", 3}, BAS_E_END_OF_DATA}, {201, {"\0\0\0\0", 4}, BAS_E_INVALID_DATA},
      {404, {}, BAS_E_INVALID_DATA},
  };
  for (const auto& [code, body, expected] : cases) {
    ScriptedRouter router;
    router.code = code;
    router.body = body;
    TraceRecorder traces;
    EXPECT_EQ(KivSetupWorkerFileProxy(traces.logger(), &router).DeleteTree(L"C:\\a"), expected);
    // Only the status tells a reply of the wrong kind from a failure of the worker's, so it must reach the log.
    EXPECT_EQ(traces.Has(KivLogLevel::kError, TraceRecorder::Dword(code)), code != kWorkerReplyCode) << code;
  }
}

std::string ReplyOf(KivBasResult result) {
  const uint32_t value = ToUnsigned(result);
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

// What is not there comes back as the failure that it is, for the caller to judge: no code that succeeds stands for it,
// and no error is logged for it. A value in use is no outcome that a delete expects.
TEST(WorkerProxies, HandWhatIsNotThereToTheCallerAsAFailureWithoutAnError) {
  const std::tuple<KivBasResult, KivBasResult, bool> cases[] = {
      {BAS_E_FILE_NOT_FOUND, BAS_E_FILE_NOT_FOUND, false},      {BAS_E_PATH_NOT_FOUND, BAS_E_PATH_NOT_FOUND, false},
      {BAS_E_KEY_NOT_FOUND, BAS_E_KEY_NOT_FOUND, false},        {BAS_E_ACCESS_DENIED, BAS_E_ACCESS_DENIED, true},
      {BAS_E_SHARING_VIOLATION, BAS_E_SHARING_VIOLATION, true},
  };
  for (const auto& [answer, expected, error] : cases) {
    ScriptedRouter router;
    router.body = ReplyOf(answer);
    TraceRecorder copy_traces, reboot_traces, value_traces;
    EXPECT_EQ(KivSetupWorkerFileProxy(copy_traces.logger(), &router)
                  .CopyFile(L"C:\\a\\b.dll", L"C:\\c", KivSetupCopyMode::kOverwrite),
              expected)
        << ToUnsigned(answer);
    EXPECT_EQ(KivSetupWorkerFileProxy(reboot_traces.logger(), &router).DeleteTreeAtReboot(L"C:\\a"), expected)
        << ToUnsigned(answer);
    EXPECT_EQ(KivSetupWorkerRequestProxy(value_traces.logger(), &router)
                  .DeleteRegistryValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kiv\\a"),
              expected)
        << ToUnsigned(answer);
    for (const TraceRecorder* traces : {&copy_traces, &reboot_traces, &value_traces})
      EXPECT_EQ(!traces->At(KivLogLevel::kError).empty(), error) << ToUnsigned(answer);
  }
}

// A caller leaves a tree that is in use for the restart, and traces that itself.
TEST(WorkerProxies, HandATreeInUseToTheCallerWithoutAnError) {
  ScriptedRouter router;
  router.body = ReplyOf(BAS_E_SHARING_VIOLATION);
  TraceRecorder traces;
  EXPECT_EQ(KivSetupWorkerFileProxy(traces.logger(), &router).DeleteTree(L"C:\\a"), BAS_E_SHARING_VIOLATION);
  EXPECT_EQ(traces.At(KivLogLevel::kError), std::vector<std::wstring>{});
}

class StubbornProcess final : public KivBasProcessService {
 public:
  KivBasResult IsRunning(bool& answer) override {
    answer = running;
    return BAS_OK;
  }
  KivBasResult Wait(uint32_t timeout_ms) override {
    waited_ms += timeout_ms;
    return BAS_W_TIMEOUT;
  }

  bool running = false;
  uint32_t waited_ms = 0;
};

class StubbornWorker final : public KivSetupWorkerProcess {
 public:
  const KivBasRefPtr<StubbornProcess> process = KivBasMakeRef<StubbornProcess>();

 private:
  KivBasResult CreateProcessObject(KivBasRefPtr<KivBasProcessService>& created) override {
    created = process;
    return BAS_OK;
  }
};

TEST(WorkerProcess, StopAsksOnlyARunningWorkerAndSucceedsWhateverThatDoes) {
  KivSetupVariables variables;
  ScriptedRouter router;
  router.result = FMW_E_NOT_CONNECTED;
  StubbornWorker worker;
  EXPECT_EQ(worker.Initialize(&variables, nullptr), BAS_E_INVALIDARG);
  EXPECT_EQ(worker.Stop(7), BAS_E_NOT_INITIALIZED);
  ASSERT_OK(worker.Initialize(&variables, &router));
  EXPECT_EQ(worker.Start(L""), BAS_E_NOT_FOUND);

  EXPECT_OK(worker.Stop(7));
  EXPECT_EQ(router.sent, 0);
  worker.process->running = true;
  EXPECT_OK(worker.Stop(7));
  EXPECT_EQ(router.sent, 1);
  EXPECT_EQ(worker.process->waited_ms, 7u);
}

std::wstring Document(const std::wstring& last_members) {
  return LR"({"data_version":1,"post_install_steps":[{"context":"c","download_id":"d","package_id":"i","params":"p",)" +
         last_members + L"}]}";
}

TEST(PostInstallSteps, AreWrittenAsTheyWereReadAndNoOtherShapeIsTaken) {
  KivSetupPostInstallStepList steps;
  KivBasString written;
  ASSERT_OK(SetupJsonReadPostInstallSteps(Document(LR"("url":"u","state":1.5,"more":[])"), steps));
  ASSERT_OK(SetupJsonWritePostInstallSteps(steps, written));
  EXPECT_EQ(ToStd(written), Document(LR"("state":1,"url":"u")"));

  for (const wchar_t* members :
       {LR"("state":3,"url":"u")", LR"("state":-1,"url":"u")", LR"("state":"1","url":"u")", LR"("state":0)", L"]"})
    EXPECT_EQ(SetupJsonReadPostInstallSteps(Document(members), steps), BAS_E_INVALID_DATA) << members;
}

}  // namespace
