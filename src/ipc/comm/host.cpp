#include "ipc/comm/host.h"

KivBasResult KivFmwCommHost::Initialize(KivBasStringView name) {
  KivBasCsGuard guard(lifecycle_lock_);
  if (initialized_) return BAS_OK;
  if (connected_.IsEmpty()) KIV_TRY(connected_.Create(KivBasEventReset::kManual));
  KIV_TRY(thread_.GetDispatcher().Initialize());
  KIV_TRY(Configure(name));
  initialized_ = true;
  return BAS_OK;
}

KivBasResult KivFmwCommHost::Start() {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(lifecycle_lock_);
  KIV_TRY(OnStart(started_));
  started_ = true;
  return BAS_OK;
}

KivBasResult KivFmwCommHost::Stop() {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(lifecycle_lock_);
  return std::exchange(started_, false) ? OnStop() : BAS_OK;
}

KivBasResult KivFmwCommHost::WaitForConnection(uint32_t timeout_ms) {
  return initialized_ ? connected_.Wait(timeout_ms) : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivFmwCommHost::Post(const KivFmwRouterMessage& message, uint32_t reply_id) {
  KivFmwCommEnvelope envelope;
  KivBasRefPtr<KivFmwCommConnection> connection;
  KIV_TRY(Prepare(message, reply_id, envelope, connection));
  return connection->Post(std::move(envelope));
}

KivBasResult KivFmwCommHost::Send(const KivFmwRouterMessage& message, uint32_t reply_id, uint32_t timeout_ms,
                                  KivBasWaitHandle* extra) {
  KivFmwCommEnvelope envelope;
  KivBasRefPtr<KivFmwCommConnection> connection;
  KIV_TRY(Prepare(message, reply_id, envelope, connection));
  return connection->Send(std::move(envelope), timeout_ms, extra);
}

KivBasResult KivFmwCommHost::Request(const KivFmwRouterMessage& message, KivFmwRouterMessage& reply,
                                     uint32_t timeout_ms, KivBasWaitHandle* extra) {
  KivFmwCommEnvelope envelope;
  KivFmwCommEnvelope reply_envelope;
  KivBasRefPtr<KivFmwCommConnection> connection;
  KIV_TRY(Prepare(message, KivFmwCommEnvelope::kNoId, envelope, connection));
  KIV_TRY(connection->Request(std::move(envelope), reply_envelope, timeout_ms, extra));
  return reply_envelope.ReadContent(reply);
}

KivBasResult KivFmwCommHost::Prepare(const KivFmwRouterMessage& message, uint32_t reply_id,
                                     KivFmwCommEnvelope& envelope, KivBasRefPtr<KivFmwCommConnection>& connection) {
  KIV_TRY(GetConnection(connection));
  if (reply_id != KivFmwCommEnvelope::kNoId) envelope.kind = KivFmwCommEnvelope::Kind::kReply;
  envelope.id = reply_id;
  return message.Write(envelope.body);
}

KivBasResult KivFmwCommHost::GetConnection(KivBasRefPtr<KivFmwCommConnection>& connection) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(connection_lock_);
  connection = connection_;
  return connection ? BAS_OK : FMW_E_NOT_CONNECTED;
}

KivBasResult KivFmwCommHost::Occupy(KivBasRefPtr<KivFmwCommConnection> connection) {
  KivBasCsGuard guard(connection_lock_);
  if (connection_) return FMW_E_ALREADY_REGISTERED;
  KIV_TRY(connection->InitializeHandler());
  connection_ = std::move(connection);
  return BAS_OK;
}

void KivFmwCommHost::OnConnectionEnded() {
  KivBasCsGuard guard(connection_lock_);
  (void)connected_.Reset();
  connection_.Reset();
}

KivBasResult KivFmwCommHost::ExpectPeer(uint32_t process_id) {
  KivBasCsGuard guard(connection_lock_);
  expected_peer_ = process_id;
  awaiting_peer_id_ = false;
  return BAS_OK;
}

void KivFmwCommHost::AwaitPeerId() {
  KivBasCsGuard guard(connection_lock_);
  awaiting_peer_id_ = true;
}

KivBasResult KivFmwCommHost::CheckPeer(KivFmwStreamExtension& stream, PeerIdQuery query) {
  KivBasCsGuard guard(connection_lock_);
  if (awaiting_peer_id_) return FMW_S_PENDING;
  if (!expected_peer_) return BAS_OK;
  uint32_t id = 0;
  const KivBasResult result = (stream.*query)(id);
  if (result == BAS_E_NOT_SUPPORTED) return BAS_OK;
  KIV_TRY(result);
  return id == *expected_peer_ ? BAS_OK : BAS_E_ACCESS_DENIED;
}

template <typename Handler>
KivBasResult KivFmwCommHost::AddHandler(KivBasPtrVector<Handler>& handlers, Handler& handler, KivFmwToken& token) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(handlers_lock_);
  if (handlers.Contains(&handler)) return FMW_E_ALREADY_REGISTERED;
  KIV_TRY(handlers.Reserve(handlers.Size() + 1));
  const auto remove = [this, &handlers, &handler] {
    KivBasCsGuard remove_guard(handlers_lock_);
    handlers.Erase(handlers.Find(&handler));
  };
  KIV_TRY(KivFmwMakeToken(*this, remove, token));
  return handlers.PushBack(&handler);
}

KivBasResult KivFmwCommHost::AddMessageHandler(KivFmwCommMessageHandler& handler, KivFmwToken& token) {
  return AddHandler(message_handlers_, handler, token);
}

KivBasResult KivFmwCommHost::AddConnectionHandler(KivFmwCommConnectionHandler& handler, KivFmwToken& token) {
  return AddHandler(connection_handlers_, handler, token);
}

// These three go by index, since a handler may change the list.
void KivFmwCommHost::NotifyConnected() {
  KivBasCsGuard guard(handlers_lock_);
  for (size_t i = 0; i < connection_handlers_.Size(); ++i) (void)connection_handlers_[i]->OnConnected();
}

void KivFmwCommHost::NotifyDisconnected() {
  KivBasCsGuard guard(handlers_lock_);
  for (size_t i = 0; i < connection_handlers_.Size(); ++i) (void)connection_handlers_[i]->OnDisconnected();
}

KivBasResult KivFmwCommHost::DispatchMessage(const KivFmwRouterMessage& message, uint32_t id) {
  KivBasCsGuard guard(handlers_lock_);
  KivBasResult first_failure = BAS_OK;
  for (size_t i = 0; i < message_handlers_.Size(); ++i) {
    const KivBasResult result = message_handlers_[i]->HandleIncoming(message, id);
    if (Succeeded(first_failure)) first_failure = result;
  }
  return first_failure;
}
