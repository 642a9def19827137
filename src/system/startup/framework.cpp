#include "system/startup/framework.h"

#include "base/native/cpu_features.h"
#include "system/folders/known_folders.h"
#include "system/registry/subkey_enumerator.h"
#include "system/security/advapi32.h"
#include "system/startup/base_init.h"

KivBasResult KivBasStartFramework() {
  KIV_TRY(BasFrameworkInit());
  const KivBasResult result = KivBasKnownFolders::InitOnce();
  if (Failed(result)) BasFrameworkFinish();
  return result;
}

KivBasFrameworkStatics::KivBasFrameworkStatics() { BasCpuFeatures(); }

KivBasFrameworkStatics::~KivBasFrameworkStatics() {
  KivBasRegShutdownGlobalRoots();
  KivBasAdvapi32ModuleRef::ShutdownGlobal();
}
