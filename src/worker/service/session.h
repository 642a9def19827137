#pragma once

#include <atomic>

#include "base/sync/event.h"
#include "worker/service/dispatcher.h"
#include "worker/service/engine_link.h"

// The worker's side of one connection to the engine, which must be the process that started it. The main thread owns
// it and waits in Serve, while the router's threads bring the requests.
class KivSetupWorkerSession final : private KivFmwRequestHandler {
 public:
  ~KivSetupWorkerSession();

  // Opens the worker's endpoint. The session is of no further use after a failure.
  KivBasResult Start(KivBasStringView pipe_name);
  // Connects, and returns when the engine has said so or is gone; by then an armed clean-up has been started.
  // FMW_E_NOT_CONNECTED when the engine was never reached.
  KivBasResult Serve();

 private:
  KivBasResult HandleRequest(KivBasStringView source, uint32_t code, KivBasByteView payload, uint32_t& reply_code,
                             KivBasStream& reply) override;
  KivBasResult OnConnected() override;
  KivBasResult OnDisconnected() override { return Finish(); }

  KivBasResult EnsureMachineId() const;
  KivBasResult ConnectPipe(KivBasStringView pipe_name);
  KivBasResult Finish();

  KivNamedLogger logger_{L""};
  KivSetupArmedCleanup cleanup_{logger_};
  KivSetupWorkerDispatcher dispatcher_{logger_, cleanup_};
  KivBasEvent finished_;
  std::atomic<bool> was_connected_ = false;
  std::atomic<bool> finishing_ = false;

  KivBasRefPtr<KivFmwMessageRouter> router_;
  KivBasRefPtr<KivFmwMessageChannel> channel_;
  KivSetupEngineLink engine_link_{logger_};
  KivFmwToken registration_;  // Set by a successful Start.
};
