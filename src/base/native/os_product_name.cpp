#include "base/native/os_product_name.h"

#include <iterator>

#include "base/native/nt_api.h"

namespace {

constexpr wchar_t kFamily[] = L"Microsoft(R) Windows(R)";

// Indexed by the minor version.
constexpr struct {
  const wchar_t* workstation;
  const wchar_t* server;
} kNt6Names[] = {
    {L" Vista", L" Server 2008"},
    {L" 7", L" Server 2008 R2"},
    {L" 8", L" Server 2012"},
    {L" 8.1", L" Server 2012 R2"},
};

constexpr struct {
  uint32_t product_kind;
  const wchar_t* edition;
} kVistaEditions[] = {
    {PRODUCT_ULTIMATE, L" Ultimate Edition"},
    {PRODUCT_ULTIMATE_N, L" Ultimate Edition"},
    {PRODUCT_HOME_BASIC, L" Home Basic Edition"},
    {PRODUCT_HOME_BASIC_N, L" Home Basic Edition"},
    {PRODUCT_HOME_PREMIUM, L" Home Premium Edition"},
    {PRODUCT_HOME_PREMIUM_N, L" Home Premium Edition"},
    {PRODUCT_ENTERPRISE, L" Enterprise Edition"},
    {PRODUCT_ENTERPRISE_N, L" Enterprise Edition"},
    {PRODUCT_BUSINESS, L" Business Edition"},
    {PRODUCT_BUSINESS_N, L" Business Edition"},
    {PRODUCT_STANDARD_SERVER, L" Server Standard Edition"},
    {PRODUCT_DATACENTER_SERVER, L" Server Datacenter Edition"},
    {PRODUCT_SMALLBUSINESS_SERVER, L" Small Business Server"},
    {PRODUCT_ENTERPRISE_SERVER, L" Server Enterprise Edition"},
    {PRODUCT_STARTER, L" Starter Edition"},
    {PRODUCT_DATACENTER_SERVER_CORE, L" Server Datacenter Edition - core"},
    {PRODUCT_STANDARD_SERVER_CORE, L" Server Standard Edition - core"},
    {PRODUCT_ENTERPRISE_SERVER_CORE, L" Server Enterprise Edition - core"},
    {PRODUCT_ENTERPRISE_SERVER_IA64, L" Server Enterprise Edition for Itanium-based Systems"},
    {PRODUCT_WEB_SERVER, L" Web Server Edition"},
    {PRODUCT_CLUSTER_SERVER, L" Cluster Server Edition"},
    {PRODUCT_HOME_SERVER, L" Home Server Edition"},
    {PRODUCT_STORAGE_EXPRESS_SERVER, L" Storage Server Express Edition"},
    {PRODUCT_STORAGE_STANDARD_SERVER, L" Storage Server Standard Edition"},
    {PRODUCT_STORAGE_WORKGROUP_SERVER, L" Storage Server Workgroup Edition"},
    {PRODUCT_STORAGE_ENTERPRISE_SERVER, L" Storage Server Enterprise Edition"},
    {PRODUCT_SERVER_FOR_SMALLBUSINESS, L" Server for Small Business Edition"},
    {PRODUCT_SMALLBUSINESS_SERVER_PREMIUM, L" Small Business Server Premium Edition"},
    {PRODUCT_WEB_SERVER_CORE, L" Web Server Edition - core"},
};

// The first row of the architecture whose suite bits are all set.
constexpr struct {
  KivBasArchitecture architecture;
  uint32_t suite;
  const wchar_t* edition;
} kServer2003Editions[] = {
    {KivBasArchitecture::kIa64, VER_SUITE_DATACENTER, L" Datacenter Edition for Itanium-based Systems"},
    {KivBasArchitecture::kIa64, VER_SUITE_ENTERPRISE, L" Enterprise Edition for Itanium-based Systems"},
    {KivBasArchitecture::kX64, VER_SUITE_DATACENTER, L" Datacenter x64 Edition"},
    {KivBasArchitecture::kX64, VER_SUITE_ENTERPRISE, L" Enterprise x64 Edition"},
    {KivBasArchitecture::kX64, 0, L" Standard x64 Edition"},
    {KivBasArchitecture::kX86, VER_SUITE_COMPUTE_SERVER, L" Compute Cluster Edition"},
    {KivBasArchitecture::kX86, VER_SUITE_DATACENTER, L" Datacenter Edition"},
    {KivBasArchitecture::kX86, VER_SUITE_ENTERPRISE, L" Enterprise Edition"},
    {KivBasArchitecture::kX86, VER_SUITE_BLADE, L" Web Edition"},
    {KivBasArchitecture::kX86, 0, L" Standard Edition"},
};

struct NameParts {
  const wchar_t* family = kFamily;
  const wchar_t* version = L"";
  const wchar_t* edition = L"";
  const wchar_t* architecture = L"";
};

bool IsWorkstation(const KivBasOsNameFacts& os) { return os.product_type == KivBasProductType::kWorkstation; }

const wchar_t* Windows2000Edition(const KivBasOsNameFacts& os) {
  if (IsWorkstation(os)) return os.suite_mask & VER_SUITE_PERSONAL ? L"" : L" Professional";
  if (os.suite_mask & VER_SUITE_DATACENTER) return L" Datacenter Server";
  return os.suite_mask & VER_SUITE_ENTERPRISE ? L" Advanced Server" : L" Server";
}

NameParts WindowsXpName(const KivBasOsNameFacts& os) {
  if (!IsWorkstation(os)) return {.family = L""};
  return {.version = L" XP", .edition = os.suite_mask & VER_SUITE_PERSONAL ? L" Home Edition" : L" Professional"};
}

const wchar_t* Server2003Version(const KivBasOsNameFacts& os) {
  if (os.suite_mask == VER_SUITE_STORAGE_SERVER) return L" Storage Server 2003";
  if (IsWorkstation(os) && os.architecture == KivBasArchitecture::kX64) return L" XP Professional x64 Edition";
  return L" Server 2003";
}

const wchar_t* Server2003Edition(const KivBasOsNameFacts& os) {
  if (IsWorkstation(os)) return L"";
  for (const auto& row : kServer2003Editions) {
    if (row.architecture == os.architecture && (os.suite_mask & row.suite) == row.suite) return row.edition;
  }
  return L"";
}

const wchar_t* VistaEdition(uint32_t product_kind) {
  for (const auto& row : kVistaEditions) {
    if (row.product_kind == product_kind) return row.edition;
  }
  return L"";
}

const wchar_t* ArchitectureSuffix(KivBasArchitecture architecture) {
  if (architecture == KivBasArchitecture::kIa64) return L" (64-bit Itanium)";
  return architecture == KivBasArchitecture::kX64 ? L" (64-bit)" : L" (32-bit)";
}

NameParts Nt6Name(const KivBasOsNameFacts& os) {
  NameParts parts{.version = IsWorkstation(os) ? kNt6Names[os.minor].workstation : kNt6Names[os.minor].server,
                  .architecture = ArchitectureSuffix(os.architecture)};
  if (os.minor == 0) {
    if (!os.product_kind) return {};
    parts.edition = VistaEdition(*os.product_kind);
  }
  return parts;
}

NameParts NameOf(const KivBasOsNameFacts& os) {
  if (os.major == 5 && os.minor == 0) return {.version = L" 2000", .edition = Windows2000Edition(os)};
  if (os.major == 5 && os.minor == 1) return WindowsXpName(os);
  if (os.major == 5 && os.minor == 2) return {.version = Server2003Version(os), .edition = Server2003Edition(os)};
  if (os.major == 6 && os.minor < std::size(kNt6Names)) return Nt6Name(os);
  return {};
}

}  // namespace

KivBasResult KivBasFormatOsProductName(const KivBasOsNameFacts& facts, KivBasStringBuffer name) {
  const NameParts parts = NameOf(facts);
  KIV_TRY(name.Concat(parts.family, parts.version, parts.edition, parts.architecture));
  return name.AppendFormat(L", %d.%d.%d %s Build %d", facts.major, facts.minor, facts.build, facts.service_pack,
                           facts.build);
}

KivBasResult KivBasBuildOsProductName(KivBasStringBuffer name) {
  const KivBasNtApi& api = BasNtApi();
  if (!api.RtlGetVersion) return BAS_E_NOT_AVAILABLE;
  OSVERSIONINFOEXW version{.dwOSVersionInfoSize = sizeof version};
  KIV_TRY(NtResult(api.RtlGetVersion(&version)));

  KivBasOsNameFacts facts{.major = version.dwMajorVersion,
                          .minor = version.dwMinorVersion,
                          .build = version.dwBuildNumber,
                          .product_type = static_cast<KivBasProductType>(version.wProductType),
                          .suite_mask = version.wSuiteMask,
                          .service_pack = version.szCSDVersion};
  KIV_TRY(KivBasQueryNativeArchitecture(facts.architecture));
  if (facts.major == 6 && facts.minor == 0 && api.RtlGetProductInfo) {
    DWORD product_kind = PRODUCT_UNDEFINED;
    if (!api.RtlGetProductInfo(facts.major, facts.minor, 0, 0, &product_kind)) return BAS_E_FAIL;
    facts.product_kind = product_kind;
  }
  return KivBasFormatOsProductName(facts, name);
}
