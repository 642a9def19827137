#include "system/identity/account_name.h"

#include "base/native/ntdll_process.h"
#include "system/identity/variables.h"
#include "system/security/advapi32.h"
#include "system/security/token.h"

namespace {

struct FixedAccount {
  KivBasSidType type;
  const wchar_t* name;
};

constexpr FixedAccount kFixedAccounts[] = {
    {KivBasSidType::kLocalSystem, L"SYSTEM"},
    {KivBasSidType::kLocalService, L"LOCAL SERVICE"},
    {KivBasSidType::kNetworkService, L"NETWORK SERVICE"},
};

}  // namespace

KivBasResult KivBasGetCurrentUserName(KivBasStringBuffer name) {
  KivBasSidSpec user;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(KivBasSidType::kProcessUser, user));
  // Classifies the token's SID, so that a service account is known by its number.
  user.sid.CopyFromSpec(user);
  for (const FixedAccount& account : kFixedAccounts) {
    if (account.type == user.type) return name.Assign(account.name);
  }

  bool can_look_up = false;
  if (Succeeded(KivBasIsAdvapi32Loaded(BasCurrentProcessId(), can_look_up)) && can_look_up &&
      Succeeded(KivBasGetProcessUserName(BasCurrentProcessId(), name))) {
    return BAS_OK;
  }
  return KivBasGetEnvironmentVariable(L"USERNAME", name);
}

KivBasResult KivBasGetProcessUserName(uint32_t process_id, KivBasStringBuffer name) {
  KivBasHandle process;
  KIV_TRY(NtResult(BasOpenProcess(process_id, PROCESS_QUERY_INFORMATION, process.Receive())));
  KivBasToken token;
  KIV_TRY(token.OpenOfProcess(process.Get(), TOKEN_QUERY));
  KivBasSid user;
  KIV_TRY(token.GetUser(user));
  KivBasAdvapi32ModuleRef advapi32;
  KIV_TRY(advapi32.AcquireGlobal());
  return advapi32->LookupAccountSid(user, name);
}
