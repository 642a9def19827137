#pragma once

#include <optional>

#include "ipc/async/dispatcher_thread.h"
#include "ipc/comm/connection.h"
#include "ipc/comm/host_handlers.h"
#include "ipc/comm/registration.h"

// The transport under a router: a pipe, one connection at a time, and their threads. Any thread may call it once it is
// initialised, but its handlers must not start or stop it. Before that the answer is BAS_E_NOT_INITIALIZED.
class KivFmwCommHost : public KivBasRefObject {
 public:
  KivBasResult Initialize(KivBasStringView name);
  KivBasResult Start();
  KivBasResult Stop();
  KivBasResult WaitForConnection(uint32_t timeout_ms);

  // A `reply_id` other than 0 makes the message the reply to that request.
  KivBasResult Post(const KivFmwRouterMessage& message, uint32_t reply_id);
  KivBasResult Send(const KivFmwRouterMessage& message, uint32_t reply_id, uint32_t timeout_ms,
                    KivBasWaitHandle* extra = nullptr);
  KivBasResult Request(const KivFmwRouterMessage& message, KivFmwRouterMessage& reply, uint32_t timeout_ms,
                       KivBasWaitHandle* extra = nullptr);

  KivBasResult AddMessageHandler(KivFmwCommMessageHandler& handler, KivFmwToken& token);
  KivBasResult AddConnectionHandler(KivFmwCommConnectionHandler& handler, KivFmwToken& token);
  // FMW_E_NOT_CONNECTED when there is none.
  KivBasResult GetConnection(KivBasRefPtr<KivFmwCommConnection>& connection);

  virtual KivBasResult ExpectPeer(uint32_t process_id);
  virtual KivBasResult ExpectPeerLater() { return BAS_E_NOT_SUPPORTED; }

 protected:
  using PeerIdQuery = KivBasResult (KivFmwStreamExtension::*)(uint32_t& id);

  virtual KivBasResult Configure(KivBasStringView name) = 0;
  // Start may be called again while the host runs. Stop is called only on one that does.
  virtual KivBasResult OnStart(bool running) = 0;
  virtual KivBasResult OnStop() = 0;
  virtual void OnConnectionEnded();

  // Makes a new connection the current one; FMW_E_ALREADY_REGISTERED while there is another.
  KivBasResult Occupy(KivBasRefPtr<KivFmwCommConnection> connection);

  void AwaitPeerId();
  // BAS_E_ACCESS_DENIED for another process than the expected one, FMW_S_PENDING while its id is awaited.
  KivBasResult CheckPeer(KivFmwStreamExtension& stream, PeerIdQuery query);

  KivFmwAsyncDispatcherThread thread_;

 private:
  friend class KivFmwCommConnection;
  friend class KivFmwCommClientConnection;

  KivBasResult OnConnectionEstablished() { return connected_.Set(); }
  void NotifyConnected();
  void NotifyDisconnected();
  // Every handler is called, and the first failure is the answer.
  KivBasResult DispatchMessage(const KivFmwRouterMessage& message, uint32_t id);

  template <typename Handler>
  KivBasResult AddHandler(KivBasPtrVector<Handler>& handlers, Handler& handler, KivFmwToken& token);
  KivBasResult Prepare(const KivFmwRouterMessage& message, uint32_t reply_id, KivFmwCommEnvelope& envelope,
                       KivBasRefPtr<KivFmwCommConnection>& connection);

  // Held while the threads are started or waited for, so they never take it.
  KivBasCriticalSection lifecycle_lock_;
  std::atomic<bool> initialized_ = false;
  bool started_ = false;

  // Held while handlers run.
  KivBasCriticalSection handlers_lock_;
  KivBasPtrVector<KivFmwCommMessageHandler> message_handlers_;
  KivBasPtrVector<KivFmwCommConnectionHandler> connection_handlers_;

  KivBasCriticalSection connection_lock_;
  KivBasRefPtr<KivFmwCommConnection> connection_;
  std::optional<uint32_t> expected_peer_;
  bool awaiting_peer_id_ = false;
  KivBasEvent connected_;
};
