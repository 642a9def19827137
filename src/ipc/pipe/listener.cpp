#include "ipc/pipe/listener.h"

KivBasResult KivFmwPipeListener::Configure(KivFmwPipeServerSettings settings) {
  KivBasRefPtr<KivFmwPipeInstanceSettings> shared;
  KIV_TRY(shared.Create());
  KIV_TRY(shared->Configure(std::move(settings)));
  settings_ = shared;
  return BAS_OK;
}

KivBasResult KivFmwPipeListener::Start(Mode mode) {
  if (!settings_) return BAS_E_NOT_INITIALIZED;
  mode_ = mode;
  enabled_ = true;
  const KivBasResult result = Listen();
  if (Failed(result)) Stop();
  return result;
}

void KivFmwPipeListener::Resume() {
  enabled_ = true;
  ListenAfter(settings_ ? BAS_OK : BAS_E_NOT_INITIALIZED);
}

void KivFmwPipeListener::Stop() {
  enabled_ = false;
  ClosePending();
}

void KivFmwPipeListener::ClosePending() {
  UnregisterListen();
  listen_.Abandon();
  waiting_.Reset();
}

void KivFmwPipeListener::UnregisterListen() {
  if (std::exchange(registered_, false)) dispatcher_.Unregister(listen_.GetCompletionEvent(), *this);
}

void KivFmwPipeListener::OnSignalled(KivBasWaitHandle& /*object*/) {
  UnregisterListen();
  const KivBasResult status = listen_.GetStatus();
  ListenAfter(Failed(status) ? status : HandOver());
}

// An instance that has failed once is not used again.
void KivFmwPipeListener::ListenAfter(KivBasResult result) {
  if (Succeeded(result)) result = Listen();
  if (Succeeded(result)) return;
  ClosePending();
  owner_.OnListenerFailed(id_, result);
}

KivBasResult KivFmwPipeListener::Listen() {
  while (enabled_ && !registered_) {
    if (!waiting_) KIV_TRY(CreateWaitingInstance());
    const KivBasResult result = waiting_->Listen(&listen_);
    KIV_TRY(result);
    registered_ = result == FMW_S_PENDING;
    KIV_TRY(registered_ ? dispatcher_.Register(listen_.GetCompletionEvent(), *this) : HandOver());
  }
  return BAS_OK;
}

KivBasResult KivFmwPipeListener::CreateWaitingInstance() {
  KIV_TRY(waiting_.Create());
  return waiting_->Create(settings_);
}

// The next instance is made while this one is still open, so that the name is never free for another to take.
KivBasResult KivFmwPipeListener::HandOver() {
  KivBasOwnerPtr<Instance> connected = std::move(waiting_);
  KIV_TRY(CreateWaitingInstance());
  if (acceptor_ && Failed(acceptor_->OnAccept(*this, acceptance_data_))) return BAS_OK;
  connected->acceptor = acceptor_;

  if (mode_ == Mode::kBarePipes) {
    owner_.OnPipeAccepted(std::move(connected), id_);
    return BAS_OK;
  }
  KivBasRefPtr<KivFmwPipeServerConnection> connection;
  KIV_TRY(connection.Create(std::move(connected)));
  owner_.OnConnectionAccepted(std::move(connection), id_);
  return BAS_OK;
}
