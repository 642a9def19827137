#include "worker/operations/install_base.h"

#include "api/setup_key.h"
#include "worker/operations/missing.h"

KivBasResult KivSetupReadInstallBase(KivBasString& base) {
  KivBasResult read = SetupReadInstalledValue(kSetupValueInstallBasePath, base);
  if (KivSetupIsMissing(read)) read = SetupReadSetupKeyValue(kSetupValueCopyBasePath, base);
  if (Failed(read)) base.Clear();
  return KivSetupForgiveMissing(read);
}
