#pragma once

#include "api/worker/requests.h"
#include "log/trace.h"

// What the engine has asked to be done once the setup has ended, and the start of the process that does it. The last
// request of each kind counts. The session owns it; the router's calls come one at a time.
class KivSetupArmedCleanup {
 public:
  explicit KivSetupArmedCleanup(KivNamedLogger logger) : logger_(logger) {}

  // A folder that the command line could not carry gives BAS_E_INVALIDARG, and nothing is armed.
  KivBasResult Arm(KivSetupArmCleanupRequest request);
  void Arm(const KivSetupArmRestartRequest& request);

  // Does nothing when no process is armed, and never waits for the program.
  KivBasResult Start() const;

 private:
  KivBasResult BuildOptions(KivBasString& options) const;
  KivBasResult StartProgram(KivBasStringView path, KivBasStringView options) const;

  KivNamedLogger logger_;
  KivBasString program_;
  uint32_t process_id_ = 0;
  KivBasStringVector folders_;
  bool restart_ = false;
  bool close_applications_ = false;
  uint32_t restart_timeout_ms_ = 0;
};
