#include "system/devices/volume.h"

#include "base/paths/path_parts.h"
#include "system/devices/symbolic_link.h"
#include "system/files/open_file.h"

#include <winioctl.h>

namespace {

constexpr size_t kDriveLength = 2;
constexpr size_t kDevicePrefixLength = 4;

// The path from its drive on, or nothing when it has none.
KivBasStringView FromDrive(KivBasStringView path) {
  if (path.Length() > kDriveLength && !KivBasIsPathSeparator(path[0]) && !KivBasIsPathSeparator(path[1])) return path;
  const KivBasStringView rest = path.Mid(kDevicePrefixLength);
  const bool device_form =
      rest.Length() >= kDriveLength && path[2] == L'.' && KivBasIsPathSeparator(path[3]) && rest[1] == L':';
  return device_form ? rest : KivBasStringView();
}

KivBasResult QueryIsOnUsb(wchar_t letter, KivBasDriveType type, bool& on_usb) {
  using enum KivBasDriveType;
  on_usb = false;
  if (type != kRemovable && type != kFixed && type != kCdRom) return BAS_OK;

  KivBasHandle device;
  const KivBasResult opened = KivBasOpenVolumeDevice(letter, device);
  // A drive whose device is closed to us is as usable as one that does not name its bus.
  if (opened == BAS_E_ACCESS_DENIED) return BAS_OK;
  KIV_TRY(opened);
  uint32_t bus_type = 0;
  KIV_TRY(KivBasQueryStorageProperty(device.Get(), bus_type));
  on_usb = bus_type == BusTypeUsb;
  return BAS_OK;
}

template <typename Information>
NTSTATUS QueryVolume(HANDLE volume, FS_INFORMATION_CLASS kind, Information& information) {
  IO_STATUS_BLOCK io_status{};
  return ZwQueryVolumeInformationFile(volume, &io_status, &information, sizeof(information), kind);
}

}  // namespace

KivBasResult KivBasVolumeInfo::Open(KivBasStringView path) {
  path = FromDrive(path);
  if (path.IsEmpty()) return BAS_E_INVALIDARG;

  KivBasString target;
  KIV_TRY(KivBasQueryDosDeviceTarget(path.Left(kDriveLength), target));
  substituted_ = target.StartsWith(L"\\?");
  KIV_TRY(path_.Assign(path));
  KIV_TRY(KivBasGetDriveType(path_[0], drive_type_));
  return QueryIsOnUsb(path_[0], drive_type_, on_usb_);
}

KivBasResult KivBasVolumeInfo::GetFreeSpace(uint64_t* total_bytes, uint64_t* free_bytes) const {
  if (path_.IsEmpty()) return BAS_E_NOT_INITIALIZED;
  KivBasHandle root;
  KIV_TRY(KivBasOpenVolumeRoot(path_[0], root));
  return KivBasQueryVolumeSize(root.Get(), total_bytes, free_bytes);
}

KivBasResult KivBasGetFreeSpaceOf(KivBasStringView folder, uint64_t& free_bytes) {
  KivBasHandle opened;
  KIV_TRY(KivBasOpenFile(folder, SYNCHRONIZE, FILE_SHARE_ALL,
                         FILE_OPEN_FOR_FREE_SPACE_QUERY | FILE_SYNCHRONOUS_IO_NONALERT | FILE_DIRECTORY_FILE, opened));
  return KivBasQueryVolumeSize(opened.Get(), nullptr, &free_bytes);
}

KivBasResult KivBasOpenVolumeRoot(wchar_t letter, KivBasHandle& root) {
  const wchar_t path[] = {letter, L':', L'\\', L'\0'};
  return KivBasOpenFile(path, SYNCHRONIZE, FILE_SHARE_READ_WRITE,
                        FILE_OPEN_FOR_FREE_SPACE_QUERY | FILE_SYNCHRONOUS_IO_NONALERT | FILE_DIRECTORY_FILE, root);
}

KivBasResult KivBasOpenVolumeDevice(wchar_t letter, KivBasHandle& device) {
  const wchar_t path[] = {L'\\', L'?', L'?', L'\\', letter, L':', L'\0'};
  return KivBasOpenFile(path, SYNCHRONIZE, FILE_SHARE_READ_WRITE, FILE_SYNCHRONOUS_IO_NONALERT, device);
}

KivBasResult KivBasQueryVolumeSize(HANDLE volume, uint64_t* total_bytes, uint64_t* free_bytes) {
  FILE_FS_SIZE_INFORMATION size{};
  if (FILE_FS_FULL_SIZE_INFORMATION full{}; NtSuccess(QueryVolume(volume, FileFsFullSizeInformation, full))) {
    size = {full.TotalAllocationUnits, full.CallerAvailableAllocationUnits, full.SectorsPerAllocationUnit,
            full.BytesPerSector};
  } else {
    KIV_TRY(NtResult(QueryVolume(volume, FileFsSizeInformation, size)));
  }
  const uint64_t unit = uint64_t{size.SectorsPerAllocationUnit} * size.BytesPerSector;
  if (total_bytes) *total_bytes = size.TotalAllocationUnits * unit;
  if (free_bytes) *free_bytes = size.AvailableAllocationUnits * unit;
  return BAS_OK;
}

KivBasResult KivBasQueryStorageProperty(HANDLE volume, uint32_t& bus_type) {
  constexpr size_t kAnswerSize = 1024;
  struct {
    STORAGE_DEVICE_DESCRIPTOR device;
    uint8_t names[kAnswerSize - sizeof(STORAGE_DEVICE_DESCRIPTOR)];
  } answer{};
  const STORAGE_PROPERTY_QUERY query{StorageDeviceProperty, PropertyStandardQuery, {}};

  IO_STATUS_BLOCK io_status{};
  const NTSTATUS started =
      ZwDeviceIoControlFile(volume, nullptr, nullptr, nullptr, &io_status, IOCTL_STORAGE_QUERY_PROPERTY, &query,
                            sizeof(query), &answer, sizeof(answer));
  const bool answered = NtSuccess(BasCompleteIo(volume, started, io_status));
  bus_type = answered ? answer.device.BusType : BusTypeUnknown;
  return answered ? BAS_OK : KIV_S_NO_SECURITY;
}
