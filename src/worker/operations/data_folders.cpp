/*
 * Success is silent, while a failure is traced with the details in `refusal` and returned
 * unchanged.
 */
#include "worker/operations/data_folders.h"

#include "system/files/protected_folders.h"

KivBasResult KivSetupProtectDataFolders(KivNamedLogger logger, KivBasStringView folder, bool* made) {
  KivBasProtectionRefusal refusal;
  const KivBasResult result = KivBasProtectDataFolders(folder, refusal, made);
  if (Succeeded(result)) return BAS_OK;
  KivBasString owner;
  // Without sub-authorities no owner was filled in, and the trace shows none.
  if (refusal.owner.sub_authority_count > 0) (void)KivBasSidToString(refusal.owner, owner);
  KIV_TRACE_ERROR(logger, result, folder, refusal.path, owner);
  return result;
}
