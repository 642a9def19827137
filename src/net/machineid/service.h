#pragma once

#include "base/object/ref_ptr.h"
#include "net/machineid/manager.h"

// Hands out the machine's identity as one text, to one thread at a time.
class KivFmwMachineIdService : public KivBasRefObject {
 public:
  explicit KivFmwMachineIdService(KivFmwMachineIdMode mode) : manager_(mode, logger_) {}

  // The machine id, '-' and the hardware id. A machine without an id is no failure: the text has the placeholder.
  virtual KivBasResult GetMachineId(KivBasStringBuffer identity);

 private:
  KivNamedLogger logger_{L".MID"};
  KivCSCommonMachineIdManager manager_;
};

inline KivBasResult CreateMachineIdService(KivFmwMachineIdMode mode, KivBasRefPtr<KivFmwMachineIdService>& service) {
  return service.Create(mode);
}
