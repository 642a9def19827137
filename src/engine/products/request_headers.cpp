#include "engine/products/request_headers.h"

#include <algorithm>
#include <span>

#include "base/time/date_time.h"
#include "engine/products/control_characters.h"
#include "services/system_info_service.h"

namespace {

using System = KivBasSystemInfoService;

struct Code {
  bool (System::*applies)();
  const wchar_t* text;
};

// The first that applies counts.
constexpr Code kSystemCodes[] = {
    {&System::IsWindows2000, L"W2K"},
    {&System::IsWindowsXP, L"WXP"},
    {&System::IsWindows7, L"WV7"},
    {&System::IsWindows8, L"WV8"},
    {&System::IsWindows81, L"W81"},
    {&System::IsWindowsServer2012, L"WS8"},
    {&System::IsWindowsServer2012R2, L"S12"},
    {&System::IsWindowsServer2003, L"2K3"},
    {&System::IsWindowsServer2008, L"2K8"},
    {&System::IsWindowsServer2008R2, L"8R2"},
    {&System::IsWindowsVista, L"WVS"},
};
constexpr Code kEditionCodes[] = {
    {&System::IsPersonalSuite, L"H"}, {&System::IsEnterpriseSuite, L"E"}, {&System::IsStorageServerSuite, L"S"},
    {&System::IsBladeSuite, L"W"},    {&System::IsDatacenterSuite, L"D"}, {&System::IsWindowsXP, L"P"},
};

constexpr uint16_t kHighestMajor = 99;
constexpr uint16_t kHighestMinor = 9;

const wchar_t* CodeOf(System& system, std::span<const Code> codes, const wchar_t* otherwise) {
  for (const auto& [applies, text] : codes) {
    if ((system.*applies)()) return text;
  }
  return otherwise;
}

const wchar_t* PlatformCode(KivBasArchitecture architecture) {
  switch (architecture) {
    case KivBasArchitecture::kX86:
      return L"X86";
    case KivBasArchitecture::kX64:
      return L"X64";
    case KivBasArchitecture::kIa64:
      return L"ITA";
    default:
      return L"XXX";
  }
}

KivBasResult BuildUserAgent(KivSetupRequestKind kind, const KivSetupRequestFacts& facts, System& system,
                            KivBasString& agent) {
  KivBasString version;
  KIV_TRY(version.Format(L"%02u%01u%05u", std::min(facts.version.major, kHighestMajor),
                         std::min(facts.version.minor, kHighestMinor), facts.version.build));
  if (kind == KivSetupRequestKind::kProduct) return agent.Format(L"PROD=setup VER=%s ", version);
  if (kind != KivSetupRequestKind::kDownload) return BAS_OK;

  KivBasString domain;
  KIV_TRY(system.GetDnsDomain(domain));
  // A line break would start a header of the command line's choosing.
  const KivBasStringView package =
      SetupHasControlCharacter(facts.package_parameter) ? kDefaultPackageParameter : facts.package_parameter;
  return agent.Format(L"KIVSETUP-%s%s%s%s %s OSLOC=%d PKG=%s PKP=default", CodeOf(system, kSystemCodes, L"XXX"),
                      CodeOf(system, kEditionCodes, L"X"), domain.IsEmpty() ? L"X" : L"D",
                      PlatformCode(system.GetNativeArchitecture()), version, static_cast<int32_t>(facts.locale),
                      package);
}

KivBasResult FormatUtcDate(uint64_t file_time, KivBasString& date) {
  KivBasDateTime time;
  KIV_TRY(time.FromFileTime(file_time));
  return time.FormatWithPattern(L"%Y%m%d", date);
}

}  // namespace

KivBasResult SetupAppendRequestHeaders(KivSetupRequestKind kind, const KivSetupRequestFacts& facts, System& system,
                                       KivBasStringPairList& headers) {
  KivBasString agent;
  KIV_TRY(BuildUserAgent(kind, facts, system, agent));
  KivBasStringPairList added;
  KIV_TRY(KivBasAppendPair(added, L"User-Agent", agent));
  if (kind == KivSetupRequestKind::kDownload) {
    KivBasString date;
    KIV_TRY(FormatUtcDate(facts.now, date));
    KIV_TRY(KivBasAppendPair(added, L"Pragma", L"no-cache"));
    KIV_TRY(KivBasAppendPair(added, L"Cache-Control", L"no-cache"));
    KIV_TRY(KivBasAppendPair(added, L"x-kiv-date", date));
  }
  return headers.Append(added);
}
