#include "worker/service/session.h"

#include "base/sync/timeout.h"
#include "log/trace_failure.h"
#include "net/machineid/service.h"
#include "system/process/process.h"

// No hosted object may be called while it is closed.
KivSetupWorkerSession::~KivSetupWorkerSession() {
  if (router_) (void)router_->Stop();
}

KivBasResult KivSetupWorkerSession::Start(KivBasStringView pipe_name) {
  if (registration_) return BAS_OK;
  KIV_TRACE_IF_FAILED(logger_, kError, EnsureMachineId());
  KIV_TRY(finished_.Create(KivBasEventReset::kAuto));
  KIV_TRY(ConnectPipe(pipe_name));
  KIV_TRY(channel_.Create(router_));
  KIV_TRY(channel_->Initialize(kWorkerEndpoint));
  KIV_TRY(engine_link_.Initialize(router_.Get(), channel_.Get()));
  return channel_->Subscribe(*this, registration_);
}

KivBasResult KivSetupWorkerSession::Serve() {
  if (!registration_) return BAS_E_NOT_INITIALIZED;
  KIV_TRY(router_->Start());
  KIV_TRACE_INFO(logger_);
  KIV_TRY(finished_.Wait(kInfinite));
  KIV_TRY(router_->Stop());
  dispatcher_.End();
  return was_connected_ ? BAS_OK : FMW_E_NOT_CONNECTED;
}

KivBasResult KivSetupWorkerSession::HandleRequest(KivBasStringView /*source*/, uint32_t code, KivBasByteView payload,
                                                  uint32_t& reply_code, KivBasStream& reply) {
  // The first request may overtake the news of the connection.
  was_connected_ = true;
  if (code == kWorkerFinishCode) return Finish();
  KivBasResult outcome = BAS_OK;
  KIV_TRY(dispatcher_.Dispatch(code, payload, outcome));
  reply_code = kWorkerReplyCode;
  KIV_TRY_TRACED(logger_, KivSetupPayloadWriter(reply)(outcome));
  return BAS_OK;
}

KivBasResult KivSetupWorkerSession::OnConnected() {
  was_connected_ = true;
  return BAS_OK;
}

// The engine only reads the id: making it needs our rights.
KivBasResult KivSetupWorkerSession::EnsureMachineId() const {
  KivBasString identity;
  KIV_TRY(KivFmwMachineIdService(KivFmwMachineIdMode::kCreate).GetMachineId(identity));
  KIV_TRACE_INFO(logger_, identity);
  return BAS_OK;
}

// Anybody can make a pipe of that name, and would then have an administrator at their service.
KivBasResult KivSetupWorkerSession::ConnectPipe(KivBasStringView pipe_name) {
  uint32_t engine_id = 0;
  KIV_TRY(KivBasGetParentProcessId(engine_id));
  KIV_TRY(router_.Create());
  KIV_TRY(router_->Initialize(KivFmwRouterRole::kClient, pipe_name));
  return router_->ExpectPeer(engine_id);
}

KivBasResult KivSetupWorkerSession::Finish() {
  if (!finishing_.exchange(true)) KIV_TRACE_IF_FAILED(logger_, kWarn, cleanup_.Start());
  return finished_.Set();
}
