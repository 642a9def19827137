#include "api/setup_key.h"

#include "base/text/string.h"
#include "log/trace_failure.h"
#include "services/reg_key_service.h"
#include "system/registry/key.h"

namespace {

// A value that cannot be read is what a machine without a beta has.
bool Read(KivBasRegKeyService& registry, KivNamedLogger logger, KivBasStringView name, KivBasString& text) {
  const KivBasResult read = registry.ReadString(name, text);
  if (Failed(read)) KIV_TRACE_DEBUG(logger, read, name);
  return Succeeded(read);
}

}  // namespace

KivBasResult SetupReadSetupKeyValue(KivBasStringView name, KivBasStringBuffer text) {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  return key.ReadSubkeyString(kSetupKeyPath, name, KivBasRegViewIfAny(KivBasRegOptions::kView64), text);
}

KivBasResult SetupReadInstalledValue(KivBasStringView name, KivBasStringBuffer text) {
  KivBasString value;
  for (const KivBasStringView last : kSetupRegistrationEnd) KIV_TRY(SetupReadSetupKeyValue(last, value));
  return SetupReadSetupKeyValue(name, text);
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
  for (const KivBasStringView last : kSetupRegistrationEnd) {
    if (!Read(registry, logger, last, text)) return BAS_OK;
  }
  if (!Read(registry, logger, kSetupValueBeta, text)) return BAS_OK;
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
