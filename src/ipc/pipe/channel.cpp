#include "ipc/pipe/channel.h"

#include "base/object/scope_guard.h"

namespace {

constexpr int32_t kResumeDelayMs = 100;

}  // namespace

KivBasResult KivFmwAsyncChannel::InitializeChannel() {
  for (KivBasEvent* event : {&started_, &stop_request_, &stopped_}) {
    if (event->IsEmpty()) KIV_TRY(event->Create(KivBasEventReset::kAuto));
  }
  return Initialize();
}

KivBasResult KivFmwAsyncChannel::StartChannel() {
  KIV_TRY(thread_.Start());
  KivBasScopeGuard stop_thread([this] { return thread_.Stop(); });
  KIV_TRY(Dispatcher().Post(starter_));
  KIV_TRY(started_.Wait());
  KIV_TRY(start_result_);
  stop_thread.Dismiss();
  return BAS_OK;
}

KivBasResult KivFmwAsyncChannel::StopChannel() {
  KIV_TRY(stop_request_.Set());
  KIV_TRY(stopped_.Wait());
  return thread_.Stop();
}

void KivFmwAsyncChannel::OnStartPosted() {
  start_result_ = StartListeners();
  if (Failed(start_result_)) {
    StopListeners();
    CancelAll();
  }
  (void)started_.Set();
}

KivBasResult KivFmwAsyncChannel::StartListeners() {
  for (KivFmwPipeListener* listener : listeners_) KIV_TRY(listener->Start(KivFmwPipeListener::Mode::kConnections));
  return Dispatcher().Register(stop_request_, *this);
}

void KivFmwAsyncChannel::StopListeners() {
  resume_timer_.Reset();
  for (KivFmwPipeListener* listener : listeners_) listener->Stop();
  OnChannelStopping();
}

void KivFmwAsyncChannel::OnSignalled(KivBasWaitHandle& stop_request) {
  StopListeners();
  CancelAll();
  Dispatcher().Unregister(stop_request, *this);
  (void)stopped_.Set();
}

void KivFmwAsyncChannel::OnConnectionAccepted(KivBasRefPtr<KivFmwPipeServerConnection> connection,
                                              uint32_t /*listener_id*/) {
  KivBasRefPtr<KivFmwAsyncHandler> context;
  KivBasResult result = MakeConnectionContext(*connection, context);
  if (Succeeded(result)) result = Add(connection, context);
  if (Failed(result)) connection->Close(result);
}

void KivFmwAsyncChannel::OnListenerFailed(uint32_t /*listener_id*/, KivBasResult /*result*/) {
  (void)resume_timer_.Schedule(kResumeDelayMs, *this, nullptr);
}

// Resuming a listener that is listening does nothing.
void KivFmwAsyncChannel::OnTimer(void* /*argument*/) {
  resume_timer_.Reset();
  for (KivFmwPipeListener* listener : listeners_) listener->Resume();
}
