#pragma once

#include "api/json/engine_bodies.h"
#include "base/sync/critical_section.h"
#include "services/instance_mutex.h"

class KivSetupSystemRequirements;

// Whether the setup can run here and now. From the first check that passes until this object ends, no other setup can.
// Any thread may call it.
class KivSetupEnvironmentCheck {
 public:
  explicit KivSetupEnvironmentCheck(KivNamedLogger logger) : instance_(logger) {}

  KivBasResult Initialize() { return instance_.SetName(kSetupInstanceName); }
  KivBasResult Run(KivSetupSystemRequirements& requirements, KivSetupCheckResult& result);
  // False when another setup runs.
  bool ClaimInstance();

 private:
  KivBasCriticalSection lock_;
  KivBasInstanceMutex instance_;
  bool claimed_ = false;
};
