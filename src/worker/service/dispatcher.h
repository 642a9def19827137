#pragma once

#include "worker/operations/files.h"
#include "worker/service/armed_cleanup.h"

// Reads the engine's requests and carries them out. The session owns it; the router's calls come one at a time.
class KivSetupWorkerDispatcher {
 public:
  KivSetupWorkerDispatcher(KivNamedLogger logger, KivSetupArmedCleanup& cleanup)
      : logger_(logger), files_(logger), mover_(logger), cleanup_(cleanup) {}

  // Fails only for an unknown code, with BAS_E_INVALID_DATA. Of a payload that cannot be read nothing is carried out,
  // and that failure is the outcome.
  KivBasResult Dispatch(uint32_t code, KivBasByteView payload, KivBasResult& outcome);

  // Lets go of the folders that the copies keep open, once no more requests come.
  void End() { files_.ReleaseFolders(); }

 private:
  struct Entry;

  template <typename Request>
  KivBasResult ReadAndRun(KivBasByteView payload);

  static KivBasResult Run(const KivSetupSetRegistryValueRequest& request);
  static KivBasResult Run(const KivSetupDeleteFromRegistryRequest& request);
  KivBasResult Run(const KivSetupCopyFileRequest& request);
  KivBasResult Run(const KivSetupCopyFilesRequest& request);
  KivBasResult Run(const KivSetupMoveFilesRequest& request);
  KivBasResult Run(const KivSetupFlushRequest& request);
  KivBasResult Run(const KivSetupDeleteFileRequest& request);
  KivBasResult Run(const KivSetupDeleteTreeAtRebootRequest& request);
  KivBasResult Run(const KivSetupDeleteTreeRequest& request);
  KivBasResult Run(const KivSetupWriteTextFileRequest& request);
  KivBasResult Run(KivSetupArmCleanupRequest request);
  KivBasResult Run(const KivSetupArmRestartRequest& request);
  KivBasResult Run(const KivSetupLogPackRequest& request);
  static KivBasResult Run(const KivSetupStorePostInstallRequest& request);

  KivNamedLogger logger_;
  KivSetupFileOperations files_;
  KivSetupFileMover mover_;
  KivSetupArmedCleanup& cleanup_;
};
