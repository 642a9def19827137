#include "engine/products/request_headers.h"

#include <algorithm>

#include "base/time/date_time.h"
#include "engine/products/control_characters.h"
#include "net/http/headers.h"
#include "net/report/os_code.h"
#include "services/system_info_service.h"

namespace {

using System = KivBasSystemInfoService;

constexpr uint16_t kHighestMajor = 99;
constexpr uint16_t kHighestMinor = 9;

KivBasResult BuildUserAgent(KivSetupRequestKind kind, const KivSetupRequestFacts& facts, System& system,
                            KivBasString& agent) {
  KivBasString version;
  KIV_TRY(version.Format(L"%02u%01u%05u", std::min(facts.version.major, kHighestMajor),
                         std::min(facts.version.minor, kHighestMinor), facts.version.build));
  if (kind == KivSetupRequestKind::kProduct) return agent.Format(L"PROD=setup VER=%s ", version);
  if (kind != KivSetupRequestKind::kDownload) return BAS_OK;

  KivBasString domain;
  KIV_TRY(system.GetDnsDomain(domain));
  // A line break would start a header of the command line's choosing, and a character that the ANSI code page lacks
  // would have the request refuse the user agent.
  KivBasStringA narrow;
  const bool sendable = !SetupHasControlCharacter(facts.package_parameter) &&
                        Succeeded(KivFmwHttpToAnsi(facts.package_parameter, narrow));
  const KivBasStringView package = sendable ? facts.package_parameter : kDefaultPackageParameter;
  return agent.Format(L"KIVSETUP-%s%s%s%s %s OSLOC=%d PKG=%s PKP=default", SetupOsVersionCode(system),
                      SetupOsEditionCode(system), domain.IsEmpty() ? L"X" : L"D", SetupOsPlatformCode(system, L"XXX"),
                      version, static_cast<int32_t>(facts.locale), package);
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
