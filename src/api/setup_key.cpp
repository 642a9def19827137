#include "api/setup_key.h"

#include "base/text/string.h"
#include "log/trace_failure.h"
#include "services/reg_key_service.h"
#include "system/registry/key.h"

KivBasResult SetupReadInstalledValue(KivBasStringView name, KivBasStringBuffer text) {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  return key.ReadSubkeyString(kSetupKeyPath, name, KivBasRegViewIfAny(KivBasRegOptions::kView64), text);
}

KivBasResult SetupReadInstalledBeta(KivBasRegKeyService& registry, KivNamedLogger logger, bool& beta) {
  beta = false;
  if (registry.Is64BitWindows()) KIV_TRY_TRACED(logger, registry.SetOptions(KivBasRegOptions::kView64));
  // No record, or none that this user may read, is what a machine without a beta has.
  if (const KivBasResult opened = registry.Open(kSetupKeyPath); Failed(opened)) {
    KIV_TRACE_DEBUG(logger, opened, kSetupKeyPath);
    return BAS_OK;
  }
  KivBasString text;
  if (const KivBasResult read = registry.ReadString(kSetupValueBeta, text); Failed(read)) {
    KIV_TRACE_DEBUG(logger, read, kSetupValueBeta);
    return BAS_OK;
  }
  beta = text == kSetupBetaMark;
  KIV_TRACE_DEBUG(logger, beta);
  return BAS_OK;
}

KivBasResult SetupReadInstalledBeta(KivNamedLogger logger, bool& beta) {
  beta = false;
  KivBasRefPtr<KivBasRegKeyService> registry;
  KIV_TRY_TRACED(logger, KivBasCreateRegKeyService(HKEY_LOCAL_MACHINE, registry));
  return SetupReadInstalledBeta(*registry, logger, beta);
}
