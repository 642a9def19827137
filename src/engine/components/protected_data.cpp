#include "engine/components/protected_data.h"

#include "system/files/protected_folders.h"

KivBasResult SetupRequireProtectedData(KivBasStringView path, KivNamedLogger logger) {
  return Succeeded(SetupJudgeProtectedData(path, logger)) ? BAS_OK : BAS_E_FILE_NOT_FOUND;
}

KivBasResult SetupJudgeProtectedData(KivBasStringView path, KivNamedLogger logger) {
  KivBasProtectionRefusal refusal;
  const KivBasResult judged = KivBasRequireProtectedFile(path, refusal);
  if (Succeeded(judged)) return BAS_OK;
  if (judged == BAS_E_FILE_NOT_FOUND || judged == BAS_E_PATH_NOT_FOUND) return BAS_E_FILE_NOT_FOUND;
  KivBasString owner;
  if (refusal.owner.sub_authority_count > 0) (void)KivBasSidToString(refusal.owner, owner);
  KIV_TRACE_WARN(logger, path, refusal.path, owner, judged);
  // Another user's file, or a link, is refused as if it were not there.
  return judged == BAS_E_NOT_OWNER || judged == BAS_E_NOT_SUPPORTED ? BAS_E_FILE_NOT_FOUND : judged;
}
