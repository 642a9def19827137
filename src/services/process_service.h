#pragma once

#include "base/object/ref_ptr.h"
#include "system/process/elevation.h"

// Starts or opens one process and then answers for it, for one thread at a time. Releasing the service never ends the
// process. A command line that begins with a blank follows the quoted application; any other is the whole line.
class KivBasProcessService : public KivBasRefObject {
 public:
  virtual KivBasResult Open(uint32_t process_id);
  virtual KivBasResult Start(KivBasStringView application, KivBasStringView command_line, KivBasStringView directory);
  virtual KivBasResult StartElevated(KivBasStringView file, KivBasStringView parameters, KivBasStringView directory);
  virtual KivBasResult StartWithElevationFallback(KivBasStringView application, KivBasStringView command_line,
                                                  KivBasElevate elevate, KivBasStringView directory);

  // BAS_W_TIMEOUT when the time is up. Without a process there is nothing to wait for.
  virtual KivBasResult Wait(uint32_t timeout_ms);
  // While the process runs, the code is the number of BAS_W_STILL_ACTIVE.
  virtual KivBasResult GetExitCode(uint32_t& exit_code);
  virtual KivBasResult IsRunning(bool& running);
  virtual KivBasProcess& GetProcess() { return process_; }

 private:
  KivBasProcess process_;
};

KivBasResult KivBasCreateProcessService(KivBasRefPtr<KivBasProcessService>& service);
