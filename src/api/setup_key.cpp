#include "api/setup_key.h"

#include "base/text/string.h"
#include "system/registry/key.h"

KivBasResult SetupReadInstalledValue(KivBasStringView name, KivBasStringBuffer text) {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  return key.ReadSubkeyString(kSetupKeyPath, name, KivBasRegViewIfAny(KivBasRegOptions::kView64), text);
}

bool SetupIsInstalledBeta() {
  KivBasString beta;
  return Succeeded(SetupReadInstalledValue(kSetupValueBeta, beta)) && beta == kSetupBetaMark;
}
