#include "services/system_info_service.h"

#include "base/native/ntdll.h"
#include "services/text_answer.h"
#include "system/identity/account_name.h"
#include "system/identity/machine.h"

bool KivBasSystemInfoService::IsPersonalSuite() { return HasSuite(VER_SUITE_PERSONAL); }
bool KivBasSystemInfoService::IsEnterpriseSuite() { return HasSuite(VER_SUITE_ENTERPRISE); }
bool KivBasSystemInfoService::IsStorageServerSuite() { return HasSuite(VER_SUITE_STORAGE_SERVER); }
bool KivBasSystemInfoService::IsBladeSuite() { return HasSuite(VER_SUITE_BLADE); }
bool KivBasSystemInfoService::IsDatacenterSuite() { return HasSuite(VER_SUITE_DATACENTER); }

KivBasResult KivBasSystemInfoService::GetDnsDomain(KivBasStringBuffer domain) {
  return KivBasAssignOnSuccess(KivBasGetDnsDomain, domain);
}

KivBasResult KivBasSystemInfoService::GetUserName(KivBasStringBuffer name) {
  return KivBasAssignOnSuccess(KivBasGetCurrentUserName, name);
}

KivBasResult KivBasSystemInfoService::GetCurrentSessionId(uint32_t& session) {
  return KivBasGetProcessSessionId(BasCurrentProcessId(), session);
}

KivBasResult KivBasSystemInfoService::GetProcessSessionId(uint32_t process_id, uint32_t& session) {
  return KivBasGetProcessSessionId(process_id, session);
}

KivBasResult KivBasCreateSystemInfoService(KivBasRefPtr<KivBasSystemInfoService>& service) { return service.Create(); }
