#include "net/report/os_code.h"

#include <span>

#include "base/text/string.h"
#include "log/trace_failure.h"
#include "services/system_info_service.h"

namespace {

using System = KivBasSystemInfoService;

struct Rule {
  bool (System::*applies)();
  const wchar_t* code;
};

constexpr Rule kVersions[] = {
    {&System::IsWindows2000, L"W2K"},       {&System::IsWindowsXP, L"WXP"},
    {&System::IsWindowsServer2003, L"2K3"}, {&System::IsWindowsServer2008, L"2K8"},
    {&System::IsWindowsVista, L"WVS"},      {&System::IsWindows7, L"WV7"},
    {&System::IsWindows8, L"WV8"},          {&System::IsWindows81, L"W81"},
    {&System::IsWindowsServer2012, L"WS8"}, {&System::IsWindowsServer2012R2, L"S12"},
};

constexpr Rule kEditions[] = {
    {&System::IsPersonalSuite, L"H"}, {&System::IsEnterpriseSuite, L"E"}, {&System::IsStorageServerSuite, L"S"},
    {&System::IsBladeSuite, L"W"},    {&System::IsDatacenterSuite, L"D"}, {&System::IsWindowsXP, L"P"},
};

const wchar_t* FirstMatch(std::span<const Rule> rules, System& system, const wchar_t* otherwise) {
  for (const Rule& rule : rules) {
    if ((system.*rule.applies)()) return rule.code;
  }
  return otherwise;
}

}  // namespace

const wchar_t* SetupOsVersionCode(System& system) { return FirstMatch(kVersions, system, L"XXX"); }

const wchar_t* SetupOsEditionCode(System& system) { return FirstMatch(kEditions, system, L"X"); }

const wchar_t* SetupOsPlatformCode(System& system, const wchar_t* if_unknown) {
  const KivBasArchitecture architecture = system.GetNativeArchitecture();
  if (architecture == KivBasArchitecture::kX86) return L"X86";
  if (architecture == KivBasArchitecture::kX64) return L"X64";
  return architecture == KivBasArchitecture::kIa64 ? L"ITA" : if_unknown;
}

KivBasResult KivSetupOsVersionCode::GetOsCode(KivBasStringBuffer code) {
  KIV_TRACE_DEBUG(logger_);
  KivBasRefPtr<System> system;
  KIV_TRY_TRACED(logger_, CreateSystemInfoService(system));
  KivBasString domain;
  const bool in_domain = Succeeded(system->GetDnsDomain(domain)) && !domain.IsEmpty();

  KivBasString text;
  KIV_TRY(text.Format(L"%s%s%02u%s%s", SetupOsVersionCode(*system), SetupOsEditionCode(*system),
                      system->GetServicePackMajor(), in_domain ? L"D" : L"X", SetupOsPlatformCode(*system, L"UNK")));
  KIV_TRACE_DEBUG(logger_, text);
  return code.Assign(text);
}

KivBasResult KivSetupOsVersionCode::CreateSystemInfoService(KivBasRefPtr<KivBasSystemInfoService>& service) {
  return KivBasCreateSystemInfoService(service);
}
