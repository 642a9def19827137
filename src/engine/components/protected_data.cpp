#include "engine/components/protected_data.h"

#include "system/files/protected_folders.h"

KivBasResult SetupRequireProtectedData(KivBasStringView path, KivNamedLogger logger) {
  KivBasProtectionRefusal refusal;
  const KivBasResult judged = KivBasRequireProtectedFile(path, KivBasTrustUser::kYes, refusal);
  if (judged != BAS_E_NOT_OWNER && judged != BAS_E_NOT_SUPPORTED) return judged;
  KivBasString owner;
  (void)KivBasSidToString(refusal.owner, owner);
  KIV_TRACE_WARN(logger, path, refusal.path, owner, judged);
  return BAS_E_FILE_NOT_FOUND;
}
