#pragma once

#include <atomic>

#include "base/containers/byte_view.h"
#include "base/containers/tree.h"
#include "base/streams/stream.h"
#include "base/sync/critical_section.h"
#include "base/sync/read_write_lock.h"
#include "ipc/comm/host_handlers.h"
#include "ipc/comm/registration.h"
#include "ipc/results.h"

class KivFmwCommHost;
class KivFmwMessageChannel;

enum class KivFmwRouterRole : uint32_t { kServer, kClient };

// What Send waits for: a request for its reply, a message until it is written, a post for nothing.
enum class KivFmwSendKind : uint32_t { kRequest, kMessage, kPost };

// Is asked by a client's router for a target that is not registered, and may register it.
class KivFmwEndpointResolver {
 public:
  virtual KivBasResult ResolveEndpoint(KivBasStringView name) = 0;

 protected:
  ~KivFmwEndpointResolver() = default;
};

// Carries requests between the named endpoints of two processes over one pipe; a KivFmwMessageChannel is such an
// endpoint. Any thread may call it, but a handler must not start, stop or close it, nor release its last reference.
// Before Initialize and after Close the answer is BAS_E_NOT_INITIALIZED.
class KivFmwMessageRouter : public KivBasRefObject,
                            private KivFmwCommMessageHandler,
                            private KivFmwCommConnectionHandler {
 public:
  KivFmwMessageRouter();
  ~KivFmwMessageRouter() override;

  // The name is the pipe's, without \\.\pipe\. An empty one is replaced by a new GUID.
  virtual KivBasResult Initialize(KivFmwRouterRole role, KivBasStringView name);
  // A server starts to listen. A client makes one attempt to connect, whose failure shows as OnDisconnected.
  virtual KivBasResult Start();
  // Ends every waiting Send with FMW_E_NOT_CONNECTED, and waits for a handler that is running.
  virtual KivBasResult Stop();

  // The endpoint is not kept alive: it unregisters before it ends.
  virtual KivBasResult RegisterEndpoint(KivFmwMessageChannel* endpoint, KivBasStringView name);
  virtual KivBasResult UnregisterEndpoint(KivBasStringView name);

  // FMW_E_NOT_CONNECTED without a peer or when the peer goes away meanwhile, BAS_W_TIMEOUT when the time is up. Only a
  // request uses the two reply arguments, and either may be null. One that nobody serves gets reply code 0.
  virtual KivBasResult Send(KivFmwSendKind kind, KivBasStringView target, KivBasStringView source, uint32_t code,
                            KivBasByteView payload, uint32_t* reply_code, KivBasStream* reply, uint32_t timeout_ms);

  virtual KivBasResult GetName(KivBasStringBuffer name);
  virtual KivBasResult WaitForConnection(uint32_t timeout_ms);

  virtual KivBasResult SetEndpointResolver(KivFmwEndpointResolver* resolver, KivFmwToken& token);
  virtual KivBasResult ClearEndpointResolver(KivFmwEndpointResolver* resolver);

  // Stops first. The router may then be initialised again.
  virtual void Close();

  // From now on no other process is served. A client is told before Start. A router that is told nothing takes any
  // peer, as does one on a system that cannot tell who the peer is.
  virtual KivBasResult ExpectPeer(uint32_t process_id);
  // For a server, before it starts a peer whose id it cannot know yet: clients wait, unserved, until ExpectPeer.
  virtual KivBasResult ExpectPeerLater();

 private:
  KivBasResult HandleIncoming(const KivFmwRouterMessage& request, uint32_t reply_id) override;
  KivBasResult OnConnected() override { return NotifyEndpoints(true); }
  KivBasResult OnDisconnected() override { return NotifyEndpoints(false); }

  KivBasResult GetHost(KivBasRefPtr<KivFmwCommHost>& host);
  template <typename... Arguments>
  KivBasResult CallHost(KivBasResult (KivFmwCommHost::*operation)(Arguments...), Arguments... arguments);
  KivFmwMessageChannel* FindEndpoint(KivBasStringView name);
  KivBasResult Answer(const KivFmwRouterMessage& request, KivFmwRouterMessage& reply);
  KivBasResult NotifyEndpoints(bool connected);

  // Never held while a handler runs or a thread is waited for.
  KivBasCriticalSection state_lock_;
  std::atomic<bool> initialized_ = false;
  std::atomic<KivFmwRouterRole> role_ = KivFmwRouterRole::kServer;
  KivBasString name_;
  KivBasRefPtr<KivFmwCommHost> host_;
  KivFmwToken message_token_;
  KivFmwToken connection_token_;

  // Held while an endpoint handles a request.
  KivBasCriticalSection endpoint_lock_;
  KivBasStringMap<KivFmwMessageChannel*> endpoints_;

  KivBasReadWriteLock resolver_lock_;
  std::atomic<KivFmwEndpointResolver*> resolver_ = nullptr;
};
