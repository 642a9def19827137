#include "engine/prepare/system_restarter.h"

#include "api/events_hub.h"
#include "base/streams/stream_values.h"
#include "ipc/comm/message_channel.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

// The engine's router, and a client that answers in the worker's place.
class SystemRestarter : public testing::Test, private KivSetupEventSink, private KivFmwRequestHandler {
 protected:
  void SetUp() override {
    ASSERT_OK(engine_->Initialize(KivFmwRouterRole::kServer, {}));
    ASSERT_OK(engine_->Start());
    ASSERT_OK(hub_.Subscribe(*this, subscription_));
  }

  void ConnectWorker() {
    KivBasString pipe;
    ASSERT_OK(engine_->GetName(pipe));
    ASSERT_OK(worker_->Initialize(KivFmwRouterRole::kClient, pipe));
    ASSERT_OK(channel_->Initialize(L"worker"));
    ASSERT_OK(channel_->Subscribe(*this, token_));
    ASSERT_OK(worker_->Start());
    ASSERT_OK(engine_->WaitForConnection(120'000));
  }

  void ExpectOutcome(KivBasResult result) {
    events_.clear();
    EXPECT_OK(KivSetupSystemRestarter(hub_, *engine_).Run(true, 0x0201));
    EXPECT_EQ(events_, LR"(system_restart_started system_restart_finished{"data_version":1,"result":)" +
                           std::to_wstring(ToSigned(result)) + L"} ");
  }

  std::string request;
  uint32_t reply_code = 200;
  KivBasResult answer = BAS_OK;

 private:
  // A sink that cannot take the first event holds nothing up.
  KivBasResult OnEvent(KivBasStringView, KivBasStringView name, KivBasStringView json) override {
    events_ += ToStd(name) + ToStd(json) + L" ";
    return json.IsEmpty() ? BAS_E_FAIL : BAS_OK;
  }

  KivBasResult HandleRequest(KivBasStringView, uint32_t code, KivBasByteView payload, uint32_t& code_of_reply,
                             KivBasStream& reply) override {
    EXPECT_EQ(code, 301u);
    request.assign(payload.begin(), payload.end());
    code_of_reply = reply_code;
    return KivBasStreamWriteValue(reply, answer);
  }

  std::wstring events_;
  KivSetupApiEvents hub_;
  KivSetupSubscription subscription_;
  KivBasRefPtr<KivFmwMessageRouter> engine_ = KivBasMakeRef<KivFmwMessageRouter>();
  KivBasRefPtr<KivFmwMessageRouter> worker_ = KivBasMakeRef<KivFmwMessageRouter>();
  KivBasRefPtr<KivFmwMessageChannel> channel_ = KivBasMakeRef<KivFmwMessageChannel>(worker_);
  KivFmwToken token_;
};

TEST_F(SystemRestarter, NamesThisProcessToTheWorker) {
  ConnectWorker();
  ExpectOutcome(BAS_OK);
  const DWORD id = GetCurrentProcessId();
  EXPECT_EQ(request, std::string("\1\1\2\0\0", 5) + std::string(reinterpret_cast<const char*>(&id), sizeof id));
}

TEST_F(SystemRestarter, EveryFailureReachesThePage) {
  ExpectOutcome(FMW_E_NOT_CONNECTED);
  ConnectWorker();
  answer = BAS_E_ACCESS_DENIED;
  ExpectOutcome(BAS_E_ACCESS_DENIED);
  reply_code = 201;
  ExpectOutcome(BAS_E_INVALID_DATA);
}

}  // namespace
