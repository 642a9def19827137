#pragma once

#include "base/option_list.h"
#include "log/trace.h"

class KivBasInstanceMutex;

// The worker's second life: it waits until the setup has ended, deletes the folders that the setup ran from, and
// restarts Windows if that was asked for. It all happens on the caller's thread.
class KivSetupWorkerCleanup {
 public:
  static constexpr uint32_t kRetryDelayMs = 5000;

  explicit KivSetupWorkerCleanup(uint32_t retry_delay_ms = kRetryDelayMs) : retry_delay_ms_(retry_delay_ms) {}
  virtual ~KivSetupWorkerCleanup() = default;

  // BAS_E_INVALIDARG without the option for the process. A folder that stays and a restart that fails are only traced.
  // While another setup runs, no folder is deleted.
  KivBasResult Run(const KivBasOptionList& options);

 protected:
  virtual KivBasResult Restart(bool close_applications, int32_t timeout_ms);

 private:
  KivBasResult WaitForProcess(KivBasStringView id_text) const;
  bool Claim(KivBasInstanceMutex& instance) const;
  KivBasResult DeleteDirectories(KivBasStringView joined_folders, KivBasInstanceMutex& instance) const;
  bool DeleteDirectory(KivBasStringView folder, KivBasInstanceMutex& instance) const;
  bool IsOwnFolder(KivBasStringView folder) const;
  KivBasResult RestartIfAsked(const KivBasOptionList& options);

  KivNamedLogger logger_{L".CLEANUP"};
  uint32_t retry_delay_ms_;
};
