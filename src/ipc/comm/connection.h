#pragma once

#include <atomic>

#include "ipc/comm/handler.h"
#include "ipc/comm/worker.h"

class KivFmwCommHost;

// One session with a peer: the protocol handler joined to the worker and to their host. Senders may hold it for longer
// than the host does, but it no longer calls the host once it has closed.
class KivFmwCommConnection : public KivFmwCommHandler, public KivFmwCommWorker {
 protected:
  KivFmwCommConnection(KivFmwCommHost& host, Side side, KivFmwCommHandshake& handshake)
      : KivFmwCommHandler(side, handshake), host_(host) {}

  KivFmwCommHost& host_;

 private:
  KivBasResult OnProtocolInitialized() override;
  KivBasResult OnProtocolMessage(KivBasByteView message) override;
  KivBasResult OnProtocolMessageSent() override;
  KivBasResult OnWokenUp() override;
  void OnDisconnected(KivBasResult result) override;

  void OnStarted() override;
  void OnStopped() override;
  void HandleIncoming(const KivFmwCommEnvelope& envelope) override;
  KivBasResult SendOne(const KivFmwCommEnvelope& envelope) override;
  KivBasResult Kick() override { return WakeUp(); }

  // The delivery thread's reason to hang up.
  std::atomic<KivBasResult> delivery_failure_ = BAS_OK;
};

class KivFmwCommServerConnection final : public KivFmwCommConnection {
 public:
  explicit KivFmwCommServerConnection(KivFmwCommHost& host) : KivFmwCommConnection(host, Side::kServer, handshake_) {}

 private:
  KivFmwCommServerHandshake handshake_;
};

// It makes one attempt to connect.
class KivFmwCommClientConnection final : public KivFmwCommConnection {
 public:
  explicit KivFmwCommClientConnection(KivFmwCommHost& host) : KivFmwCommConnection(host, Side::kClient, handshake_) {}

 private:
  KivBasResult StartConnect() override { return ScheduleConnect(); }
  KivBasResult OnConnectFailed(KivBasResult result) override { return result; }
  KivBasResult OnRetryTimer() override { return ScheduleConnect(); }
  KivBasResult CheckServer(KivFmwStreamExtension& stream) override;

  KivFmwCommClientHandshake handshake_;
};
