#include "base/native/os_info.h"

#include "base/native/nt_api.h"
#include "base/native/os_product_name.h"

namespace {

constinit KivBasOsInfo os_info;

void CopyProductName(KivBasStringView name, KivBasOsInfo& info) {
  name = name.Left(KivBasOsInfo::kMaxProductName);
  KivBasCopyElements(info.product_name, name.Data(), name.Length());
  info.product_name[name.Length()] = L'\0';
}

// The major number is the high byte. Some systems leave the process block's field empty.
USHORT ServicePackOf(const PEB& peb) {
  OSVERSIONINFOEXW version{.dwOSVersionInfoSize = sizeof version};
  const auto get_version = BasNtApi().RtlGetVersion;
  if (peb.OSCSDVersion != 0 || !get_version || !NtSuccess(get_version(&version))) return peb.OSCSDVersion;
  return MAKEWORD(version.wServicePackMinor, version.wServicePackMajor);
}

}  // namespace

const KivBasOsInfo& BasOsInfo() { return os_info; }

KivBasResult BasLoadOsInfo() {
  const PEB* peb = BasCurrentPeb();
  if (!peb) return BAS_E_NOT_FOUND;

  // The shared page tells the true version even to a program that runs in a compatibility mode.
  const KUSER_SHARED_DATA& shared = BasSharedUserData();
  const USHORT service_pack = ServicePackOf(*peb);
  KivBasOsInfo info{.major = shared.NtMajorVersion,
                    .minor = shared.NtMinorVersion,
                    .build = peb->OSBuildNumber,
                    .suite_mask = shared.SuiteMask,
                    .product_type = static_cast<KivBasProductType>(shared.NtProductType),
                    .service_pack_major = HIBYTE(service_pack),
                    .service_pack_minor = LOBYTE(service_pack)};
  KIV_TRY(KivBasQueryNativeArchitecture(info.native_architecture));

  KivBasString name;
  KIV_TRY(KivBasBuildOsProductName(name));
  CopyProductName(name, info);
  KivBasSetOsInfo(info);
  return BAS_OK;
}

void KivBasSetOsInfo(const KivBasOsInfo& info) {
  os_info = info;
  os_info.platform = KivBasPlatform::kWindowsNt;
  os_info.process_architecture = KivBasArchitecture::kX86;
  os_info.stored = true;
}

void KivBasSetOsProductName(const wchar_t* name) { CopyProductName(name, os_info); }

KivBasResult KivBasQueryNativeArchitecture(KivBasArchitecture& architecture) {
  SYSTEM_PROCESSOR_INFORMATION processor{.ProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL};
  if (const auto query = BasNtApi().RtlGetNativeSystemInformation) {
    KIV_TRY(NtResult(query(SystemProcessorInformation, &processor, sizeof processor, nullptr)));
  }
  // Some systems give a WOW64 process its own architecture above, and only kernel32 puts that right.
  if (processor.ProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL) {
    SYSTEM_INFO system;
    GetNativeSystemInfo(&system);
    processor.ProcessorArchitecture = system.wProcessorArchitecture;
  }
  switch (processor.ProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      architecture = KivBasArchitecture::kX64;
      break;
    case PROCESSOR_ARCHITECTURE_IA64:
      architecture = KivBasArchitecture::kIa64;
      break;
    default:
      architecture = KivBasArchitecture::kX86;
  }
  return BAS_OK;
}

bool KivBasIsWindowsXP(const KivBasOsInfo& os) {
  if (os.native_architecture == KivBasArchitecture::kX64) return os.IsVersion(5, 2) && os.IsWorkstation();
  return os.IsVersion(5, 1);
}

bool KivBasIsWindowsServer2003(const KivBasOsInfo& os) {
  return os.IsAtLeast(5, 2) && !os.IsAtLeast(6, 0) && !os.IsWorkstation();
}

bool KivBasIsWindowsVistaOrLater(const KivBasOsInfo& os) { return os.IsAtLeast(6, 0); }
