#pragma once

#include "log/trace.h"

class KivFmwMessageRouter;
class KivSetupApiEvents;

// The action "system_restart": asks the worker to restart Windows once this process has ended. It lives for one action,
// on the action queue's thread.
class KivSetupSystemRestarter {
 public:
  KivSetupSystemRestarter(KivSetupApiEvents& hub, KivFmwMessageRouter& router) : hub_(hub), router_(router) {}

  // The worker's answer goes into "system_restart_finished"; the result is only that of sending the event.
  KivBasResult Run(bool close_apps, uint32_t timeout);

 private:
  const KivNamedLogger logger_{L".SYSTEMRESTARTER"};
  KivSetupApiEvents& hub_;
  KivFmwMessageRouter& router_;
};
