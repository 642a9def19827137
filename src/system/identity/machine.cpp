#include "system/identity/machine.h"

#include "base/native/handle.h"
#include "base/native/ntdll_process.h"
#include "base/native/os_info.h"
#include "system/identity/variables.h"
#include "system/registry/key.h"

namespace {

constexpr KivBasStringView kComputerNameKey = L"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr KivBasStringView kTcpIpKey = L"System\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr KivBasStringView kPoliciesKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

}  // namespace

KivBasResult KivBasGetComputerName(KivBasStringBuffer name) {
  for (const wchar_t* variable : {L"_CLUSTER_NETWORK_NAME_", L"COMPUTERNAME"}) {
    if (Succeeded(KivBasGetEnvironmentVariable(variable, name))) return BAS_OK;
  }
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  KIV_TRY(key.Open(kComputerNameKey));
  for (const wchar_t* value : {L"ActiveComputerName", L"ComputerName"}) {
    if (Succeeded(key.ReadString(value, name))) return BAS_OK;
  }
  return name.Assign(L"localhost");
}

KivBasResult KivBasGetDnsDomain(KivBasStringBuffer domain) {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  KIV_TRY(key.Open(kTcpIpKey));
  return key.ReadString(L"Domain", domain);
}

KivBasResult KivBasGetProcessSessionId(uint32_t process_id, uint32_t& session) {
  KivBasHandle process;
  KIV_TRY(NtResult(BasOpenProcess(process_id, PROCESS_QUERY_INFORMATION, process.Receive())));
  return NtResult(
      ZwQueryInformationProcess(process.Get(), ProcessSessionInformation, &session, sizeof(session), nullptr));
}

KivBasResult KivBasReadEnableLua(bool& enabled) {
  if (!KivBasIsWindowsVistaOrLater()) {
    enabled = false;
    return KIV_S_NO_SECURITY;
  }
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  uint32_t setting = 0;
  KIV_TRY(key.Open(kPoliciesKey));
  KIV_TRY(key.ReadDword(L"EnableLUA", setting));
  enabled = setting != 0;
  return BAS_OK;
}
