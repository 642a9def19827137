#include "ipc/comm/message_channel.h"

#include "base/sync/timeout.h"

KivFmwMessageChannel::~KivFmwMessageChannel() {
  if (initialized_ && router_) (void)router_->UnregisterEndpoint(name_);
}

// A request may arrive as soon as the name is registered.
KivBasResult KivFmwMessageChannel::Initialize(KivBasStringView name) {
  if (initialized_) return BAS_OK;
  if (name.IsEmpty()) return BAS_E_INVALIDARG;
  KIV_TRY(lock_.Initialize());
  KIV_TRY(name_.Assign(name));
  initialized_ = true;
  const KivBasResult result = router_ ? router_->RegisterEndpoint(this, name_) : BAS_OK;
  if (Failed(result)) initialized_ = false;
  return result;
}

KivBasResult KivFmwMessageChannel::Subscribe(KivFmwRequestHandler& handler, KivFmwToken& token) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  // Declared first, so that a token which it replaces ends outside the lock.
  KivFmwToken made;
  KivBasCsGuard guard(lock_);
  if (subscriber_) return BAS_E_INVALIDARG;
  const auto unsubscribe = [this] { Unsubscribe(); };
  KIV_TRY(KivFmwMakeToken(*this, unsubscribe, made));
  subscriber_ = &handler;
  token.Swap(made);
  return BAS_OK;
}

void KivFmwMessageChannel::Unsubscribe() {
  KivBasCsGuard guard(lock_);
  subscriber_ = nullptr;
}

KivBasResult KivFmwMessageChannel::SendRequest(KivBasStringView target, uint32_t code, KivBasByteView payload,
                                               uint32_t& reply_code, KivBasStream& reply, uint32_t timeout_ms) {
  return Send(KivFmwSendKind::kRequest, target, code, payload, &reply_code, &reply, timeout_ms);
}

KivBasResult KivFmwMessageChannel::SendMessage(KivBasStringView target, uint32_t code, KivBasByteView payload,
                                               uint32_t timeout_ms) {
  return Send(KivFmwSendKind::kMessage, target, code, payload, nullptr, nullptr, timeout_ms);
}

KivBasResult KivFmwMessageChannel::PostMessage(KivBasStringView target, uint32_t code, KivBasByteView payload) {
  return Send(KivFmwSendKind::kPost, target, code, payload, nullptr, nullptr, kInfinite);
}

KivBasResult KivFmwMessageChannel::Send(KivFmwSendKind kind, KivBasStringView target, uint32_t code,
                                        KivBasByteView payload, uint32_t* reply_code, KivBasStream* reply,
                                        uint32_t timeout_ms) {
  if (!initialized_ || !router_) return BAS_E_NOT_INITIALIZED;
  return router_->Send(kind, target, name_, code, payload, reply_code, reply, timeout_ms);
}

KivBasResult KivFmwMessageChannel::HandleRequest(KivBasStringView source, uint32_t code, KivBasByteView payload,
                                                 uint32_t& reply_code, KivBasStream& reply) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(lock_);
  return subscriber_ ? subscriber_->HandleRequest(source, code, payload, reply_code, reply) : BAS_OK;
}

KivBasResult KivFmwMessageChannel::OnConnectionChanged(bool connected) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(lock_);
  if (subscriber_) (void)(connected ? subscriber_->OnConnected() : subscriber_->OnDisconnected());
  return BAS_OK;
}
