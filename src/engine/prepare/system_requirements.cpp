#include "engine/prepare/system_requirements.h"

#include "base/native/kernel32_imports.h"
#include "base/native/os_info.h"
#include "base/paths/path_parts.h"
#include "base/text/string.h"
#include "log/trace_failure.h"
#include "system/devices/volume.h"
#include "system/files/temp_names.h"

namespace {

constexpr uint64_t kMebibyte = 1024 * 1024;
constexpr uint64_t kLeastMemory = 128 * kMebibyte;
constexpr uint64_t kLeastDiskSpace = 100 * kMebibyte;

// The major version in hundreds, and the minor one.
constexpr uint32_t kWindowsXp = 501;
constexpr uint32_t kWindowsServer2003 = 502;

}  // namespace

KivBasResult KivSetupSystemRequirements::IsOsSupported(bool& supported) {
  const uint32_t version = GetOsMajorVersion() * 100 + GetOsMinorVersion();
  const uint32_t service_pack = GetServicePackMajor();
  KIV_TRACE_DEBUG(logger_, version, service_pack);
  supported = version > kWindowsServer2003 || (version == kWindowsServer2003 && service_pack >= 1) ||
              (version == kWindowsXp && service_pack >= 2);
  return BAS_OK;
}

KivBasResult KivSetupSystemRequirements::IsMemoryEnough(bool& enough) {
  uint64_t bytes = 0;
  KIV_TRY_TRACED(logger_, GetTotalPhysicalMemory(bytes));
  KIV_TRACE_DEBUG(logger_, bytes);
  enough = bytes >= kLeastMemory;
  return BAS_OK;
}

KivBasResult KivSetupSystemRequirements::IsDiskSpaceEnough(bool& enough) {
  uint64_t bytes = 0;
  KIV_TRY_TRACED(logger_, GetFreeDiskSpace(bytes));
  enough = bytes >= kLeastDiskSpace;
  return BAS_OK;
}

uint32_t KivSetupSystemRequirements::GetOsMajorVersion() { return BasOsInfo().major; }

uint32_t KivSetupSystemRequirements::GetOsMinorVersion() { return BasOsInfo().minor; }

uint32_t KivSetupSystemRequirements::GetServicePackMajor() { return BasOsInfo().service_pack_major; }

KivBasResult KivSetupSystemRequirements::GetTotalPhysicalMemory(uint64_t& bytes) {
  const auto query = BasKernel32().GlobalMemoryStatusEx;
  if (!query) return BAS_E_NOT_SUPPORTED;
  // The second try is for a system whose structure has grown.
  MEMORYSTATUSEX status[2] = {};
  for (const size_t length : {sizeof status[0], sizeof status}) {
    status[0].dwLength = length;
    if (query(status)) {
      bytes = status[0].ullTotalPhys;
      return BAS_OK;
    }
  }
  return KivBasLastError();
}

KivBasResult KivSetupSystemRequirements::GetFreeDiskSpace(uint64_t& bytes) {
  KivBasString drive;
  KIV_TRY(KivBasGetTempDirectoryToBuffer(drive));
  KIV_TRY(KivBasPathGetDriveToBuffer(drive, drive));
  KivBasVolumeInfo volume;
  KIV_TRY(volume.Open(drive));
  return volume.GetFreeSpace(nullptr, &bytes);
}
