#pragma once

#include "api/setup_storage.h"
#include "log/trace.h"

// Keeps the package parameter of the last setup run in the suite's storage. Used on the action queue's thread.
class KivFmwStorageAccess : public KivBasRefObject {
 public:
  // KIV_E_STORAGE_NO_VALUE when none was stored, and the loader's failure where the suite is not installed.
  virtual KivBasResult Load(KivBasStringBuffer package);
  virtual KivBasResult Save(KivBasStringView package);

 protected:
  virtual KivBasResult CreateModuleService(KivBasRefPtr<KivBasModuleService>& modules);

 private:
  KivBasResult Open(KivLogLevel missing_module_level, KivFmwSetupStorage& storage);
  KivBasResult Traced(KivBasResult result, KivLogLevel failure_level = KivLogLevel::kError) const;

  const KivNamedLogger logger_{L".FMWSTORAGE"};
};

KivBasResult SetupCreateStorageAccess(KivBasRefPtr<KivFmwStorageAccess>& access);
