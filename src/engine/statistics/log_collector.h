#pragma once

#include "base/text/string_buffer.h"
#include "log/trace.h"

class KivSetupResourceHolder;

// Packs logs into logs.cab in the setup's temporary folder, on the action queue's thread. It asks the worker, which may
// read every user's, and packs what it can read itself only when that fails.
class KivSetupLogCollector {
 public:
  explicit KivSetupLogCollector(KivSetupResourceHolder& context) : context_(context) {}

  // The selection's bits are those of services/log_mover.h.
  KivBasResult Collect(uint32_t selection, KivBasStringBuffer cabinet_path) const;

 private:
  const KivNamedLogger logger_{L".LOGCOLLECTOR"};
  KivSetupResourceHolder& context_;
};
