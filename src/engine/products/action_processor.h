#pragma once

#include "api/modes.h"
#include "log/trace.h"

class KivSetupResourceHolder;
class KivSetupWorkerProcess;

// The action "execute": starts the worker, runs the products and their clean-up, and arranges for a restart of Windows
// that they need. It lives for one action, on the action queue's thread.
class KivSetupActionProcessor {
 public:
  KivSetupActionProcessor(KivSetupResourceHolder& holder, KivSetupWorkerProcess& worker)
      : holder_(holder), worker_(worker) {}

  // The whole action: tells "exec_started", runs RunProducts, and puts its outcome into "exec_finished", which always
  // comes, and into the statistics. The result is only that of sending the event.
  KivBasResult Exec();

 private:
  struct Outcome {
    // Any restart mode but the known three leaves the result as it is.
    KivBasResult FinalCode() const;
    bool HasKnownRestart() const {
      return restart == KivSetupRestartMode::kNone || restart == KivSetupRestartMode::kAtEnd ||
             restart == KivSetupRestartMode::kAtOnce;
    }

    KivBasResult result = BAS_OK;
    KivSetupRestartMode restart = KivSetupRestartMode::kNone;
    bool canceled = false;
  };

  // Starts the worker, runs the products and the clean-up passes after them, and arranges the restart they ask for.
  Outcome RunProducts();
  KivBasResult StartWorker();
  void RunPasses();
  KivBasResult RunPass();
  uint32_t GetMaxPasses();
  KivBasResult RegisterResume();
  KivBasResult LeaveRestartMarker();
  KivBasResult BroadcastFinished(const Outcome& outcome);

  const KivNamedLogger logger_{L".ACTIONPROCESSOR"};
  KivSetupResourceHolder& holder_;
  KivSetupWorkerProcess& worker_;
};
