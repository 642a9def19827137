#include "ipc/comm/router.h"

#include "base/guid.h"
#include "ipc/comm/client_host.h"
#include "ipc/comm/message_channel.h"
#include "ipc/comm/server_host.h"

namespace {

KivBasResult NameOrNewGuid(KivBasStringView given, KivBasString& name) {
  if (!given.IsEmpty()) return name.Assign(given);
  KivBasGuid guid;
  KIV_TRY(KivBasGuid::Create(guid));
  return guid.ToString(name);
}

KivBasResult CreateHost(KivFmwRouterRole role, KivBasRefPtr<KivFmwCommHost>& host) {
  if (role == KivFmwRouterRole::kServer) return host.Create<KivFmwCommServerHost>();
  return role == KivFmwRouterRole::kClient ? host.Create<KivFmwCommClientHost>() : BAS_E_INVALIDARG;
}

}  // namespace

KivFmwMessageRouter::KivFmwMessageRouter() = default;

KivFmwMessageRouter::~KivFmwMessageRouter() { KivFmwMessageRouter::Close(); }

KivBasResult KivFmwMessageRouter::Initialize(KivFmwRouterRole role, KivBasStringView name) {
  KivBasCsGuard guard(state_lock_);
  if (initialized_) return BAS_OK;

  KivBasString pipe_name;
  KivBasRefPtr<KivFmwCommHost> host;
  KivFmwToken message_token;
  KivFmwToken connection_token;
  if (const KivBasResult result = resolver_lock_.Initialize(); result != BAS_E_ALREADY_EXISTS) KIV_TRY(result);
  KIV_TRY(NameOrNewGuid(name, pipe_name));
  KIV_TRY(CreateHost(role, host));
  KIV_TRY(host->Initialize(pipe_name));
  KIV_TRY(host->AddMessageHandler(*this, message_token));
  KIV_TRY(host->AddConnectionHandler(*this, connection_token));

  role_ = role;
  name_ = std::move(pipe_name);
  host_ = std::move(host);
  message_token_ = std::move(message_token);
  connection_token_ = std::move(connection_token);
  initialized_ = true;
  return BAS_OK;
}

void KivFmwMessageRouter::Close() {
  KivBasCsGuard guard(state_lock_);
  initialized_ = false;
  name_.Clear();
  const KivBasRefPtr<KivFmwCommHost> host = std::move(host_);
  const KivFmwToken tokens[] = {std::move(message_token_), std::move(connection_token_)};
  guard.Leave();
  if (host) (void)host->Stop();
}

// The caller's reference keeps the host whole while another thread closes the router.
KivBasResult KivFmwMessageRouter::GetHost(KivBasRefPtr<KivFmwCommHost>& host) {
  KivBasCsGuard guard(state_lock_);
  host = host_;
  return host ? BAS_OK : BAS_E_NOT_INITIALIZED;
}

template <typename... Arguments>
KivBasResult KivFmwMessageRouter::CallHost(KivBasResult (KivFmwCommHost::*operation)(Arguments...),
                                           Arguments... arguments) {
  KivBasRefPtr<KivFmwCommHost> host;
  KIV_TRY(GetHost(host));
  return (*host.*operation)(arguments...);
}

KivBasResult KivFmwMessageRouter::Start() { return CallHost(&KivFmwCommHost::Start); }

KivBasResult KivFmwMessageRouter::Stop() { return CallHost(&KivFmwCommHost::Stop); }

KivBasResult KivFmwMessageRouter::WaitForConnection(uint32_t timeout_ms) {
  return CallHost(&KivFmwCommHost::WaitForConnection, timeout_ms);
}

KivBasResult KivFmwMessageRouter::ExpectPeer(uint32_t process_id) {
  return CallHost(&KivFmwCommHost::ExpectPeer, process_id);
}

KivBasResult KivFmwMessageRouter::ExpectPeerLater() { return CallHost(&KivFmwCommHost::ExpectPeerLater); }

KivBasResult KivFmwMessageRouter::GetName(KivBasStringBuffer name) {
  KivBasCsGuard guard(state_lock_);
  return initialized_ ? name.Assign(name_) : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivFmwMessageRouter::RegisterEndpoint(KivFmwMessageChannel* endpoint, KivBasStringView name) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  if (!endpoint || name.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasCsGuard guard(endpoint_lock_);
  return endpoints_.Contains(name) ? FMW_E_ALREADY_REGISTERED : endpoints_.Insert(name, endpoint);
}

// The entry goes even after Close, or a router that is initialised again would call an endpoint that has ended.
KivBasResult KivFmwMessageRouter::UnregisterEndpoint(KivBasStringView name) {
  KivBasCsGuard guard(endpoint_lock_);
  (void)endpoints_.EraseKey(name);
  return initialized_ ? BAS_OK : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivFmwMessageRouter::Send(KivFmwSendKind kind, KivBasStringView target, KivBasStringView source,
                                       uint32_t code, KivBasByteView payload, uint32_t* reply_code, KivBasStream* reply,
                                       uint32_t timeout_ms) {
  KivBasRefPtr<KivFmwCommHost> host;
  KivFmwRouterMessage message;
  KIV_TRY(GetHost(host));
  KIV_TRY(message.SetTarget(target));
  KIV_TRY(message.SetSource(source));
  KIV_TRY(message.SetPayload(payload));
  message.code = code;

  if (kind == KivFmwSendKind::kMessage) return host->Send(message, KivFmwCommEnvelope::kNoId, timeout_ms);
  if (kind == KivFmwSendKind::kPost) return host->Post(message, KivFmwCommEnvelope::kNoId);
  if (kind != KivFmwSendKind::kRequest) return BAS_E_INVALIDARG;

  KivFmwRouterMessage answer;
  KIV_TRY(host->Request(message, answer, timeout_ms));
  if (reply_code) *reply_code = answer.code;
  return reply && !answer.payload.IsEmpty() ? reply->Write(answer.payload.Data(), answer.payload.Size()) : BAS_OK;
}

KivBasResult KivFmwMessageRouter::HandleIncoming(const KivFmwRouterMessage& request, uint32_t reply_id) {
  KivBasRefPtr<KivFmwCommHost> host;
  KivFmwRouterMessage reply;
  KIV_TRY(GetHost(host));
  KIV_TRY(Answer(request, reply));
  return reply_id == KivFmwCommEnvelope::kNoId ? BAS_OK : host->Post(reply, reply_id);
}

KivBasResult KivFmwMessageRouter::Answer(const KivFmwRouterMessage& request, KivFmwRouterMessage& reply) {
  KIV_TRY(reply.SetTarget(request.source));
  KivBasCsGuard guard(endpoint_lock_);
  KivFmwMessageChannel* const endpoint = FindEndpoint(request.target);
  if (!endpoint) {
    reply.result = FMW_E_NO_ENDPOINT;
    return BAS_OK;
  }
  KIV_TRY(reply.SetSource(request.target));

  uint32_t code = 0;
  KivBasMemoryStream payload;
  if (Failed(endpoint->HandleRequest(request.source, request.code, request.payload, code, payload))) return BAS_OK;
  reply.code = code;
  return reply.SetPayload(payload.Bytes());
}

KivFmwMessageChannel* KivFmwMessageRouter::FindEndpoint(KivBasStringView name) {
  if (role_ == KivFmwRouterRole::kClient && !endpoints_.Contains(name)) {
    KivBasReadWriteLockGuard guard(resolver_lock_, KivBasLockMode::kShared);
    if (Failed(guard.result()) || !resolver_ || Failed(resolver_.load()->ResolveEndpoint(name))) return nullptr;
  }
  const auto found = endpoints_.Find(name);
  return found ? found->value : nullptr;
}

// A handler may register and unregister endpoints, so each next one is looked up by name.
KivBasResult KivFmwMessageRouter::NotifyEndpoints(bool connected) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(endpoint_lock_);
  KivBasString name;
  for (auto next = endpoints_.begin(); next;) {
    KIV_TRY(name.Assign(next->key));
    KIV_TRY(next->value->OnConnectionChanged(connected));
    next = endpoints_.EqualRange(name.View()).second;
  }
  return BAS_OK;
}

KivBasResult KivFmwMessageRouter::SetEndpointResolver(KivFmwEndpointResolver* resolver, KivFmwToken& token) {
  if (!initialized_) return BAS_E_NOT_INITIALIZED;
  if (!resolver) return BAS_E_INVALIDARG;
  KivBasReadWriteLockGuard guard(resolver_lock_, KivBasLockMode::kExclusive);
  KIV_TRY(guard.result());
  if (resolver_) return BAS_E_INVALIDARG;
  const auto clear = [this, resolver] { (void)ClearEndpointResolver(resolver); };
  KIV_TRY(KivFmwMakeToken(*this, clear, token));
  resolver_ = resolver;
  return BAS_OK;
}

// Like an endpoint, the resolver is forgotten even after Close.
KivBasResult KivFmwMessageRouter::ClearEndpointResolver(KivFmwEndpointResolver* resolver) {
  if (resolver_ == resolver && resolver) {
    KivBasReadWriteLockGuard guard(resolver_lock_, KivBasLockMode::kExclusive);
    KIV_TRY(guard.result());
    resolver_.compare_exchange_strong(resolver, nullptr);
  }
  return initialized_ ? BAS_OK : BAS_E_NOT_INITIALIZED;
}
