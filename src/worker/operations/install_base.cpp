#include "worker/operations/install_base.h"

#include "api/setup_key.h"
#include "base/outcomes.h"

KivBasResult KivSetupReadInstallBase(KivBasString& base) {
  KivBasResult read = SetupReadInstalledValue(kSetupValueInstallBasePath, base);
  if (KivBasIsNotThere(read)) read = SetupReadSetupKeyValue(kSetupValueCopyBasePath, base);
  if (Failed(read)) base.Clear();
  return KivBasForgiveNotThere(read);
}
