#pragma once

#include "engine/variables.h"
#include "ipc/comm/router.h"
#include "log/trace.h"
#include "services/process_service.h"

// How long the engine waits for its worker to end.
inline constexpr uint32_t kWorkerStopTimeoutMs = 10'000;

// Starts the elevated worker for one engine run and ends it. The commander owns it, and one thread at a time calls it.
// Releasing it leaves a running worker alone.
class KivSetupWorkerProcess : public KivBasRefObject {
 public:
  // Until this has succeeded, Start and Stop answer BAS_E_NOT_INITIALIZED. A second call changes nothing.
  KivBasResult Initialize(KivSetupVariables* variables, KivFmwMessageRouter* router);

  // Starts the worker in svSetupWrkDir, unless it runs or its signature is refused, and waits until it has connected.
  // From then on the router serves no other process. The arguments begin with a blank.
  virtual KivBasResult Start(KivBasStringView arguments);
  // Starts it in that way on the router's pipe, with its crash reports beside the setup's program.
  virtual KivBasResult StartOnPipe();
  // Asks a running worker to end and waits for that. It succeeds also when the worker stays.
  virtual KivBasResult Stop(uint32_t timeout_ms);

 protected:
  virtual KivBasResult CreateProcessObject(KivBasRefPtr<KivBasProcessService>& process);

 private:
  KivBasResult Launch(KivBasStringView arguments);
  KivBasResult WaitForConnection();

  KivNamedLogger logger_{L".WORKERPROCESS"};
  KivBasRefPtr<KivSetupVariables> variables_;
  KivBasRefPtr<KivFmwMessageRouter> router_;
  KivBasRefPtr<KivBasProcessService> process_;  // Set by a successful Initialize.
};
