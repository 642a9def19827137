#include "system/startup/framework.h"

#include <exception>

#include "base/native/cpu_features.h"
#include "base/sync/exception_frame.h"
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

KivBasFrameworkStatics::KivBasFrameworkStatics() {
  BasCpuFeatures();
  std::set_terminate(BasEndProcessForUncaughtException);
}

KivBasFrameworkStatics::~KivBasFrameworkStatics() {
  KivBasRegShutdownGlobalRoots();
  KivBasAdvapi32ModuleRef::ShutdownGlobal();
}
