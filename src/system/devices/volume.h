#pragma once

#include "base/native/handle.h"
#include "base/text/string.h"
#include "system/devices/drives.h"

// The facts of the volume behind a drive letter. One thread uses it at a time.
class KivBasVolumeInfo {
 public:
  // Takes a path that begins with a drive, also behind \\.\; other forms give BAS_E_INVALIDARG.
  KivBasResult Open(KivBasStringView path);

  // The free bytes are those left to the calling user. Either pointer may be null.
  KivBasResult GetFreeSpace(uint64_t* total_bytes, uint64_t* free_bytes) const;

  KivBasStringView path() const { return path_; }
  KivBasDriveType drive_type() const { return drive_type_; }

  // The letter stands for a folder of another drive.
  bool substituted() const { return substituted_; }

  // False also when the device does not say.
  bool on_usb() const { return on_usb_; }

 private:
  KivBasString path_;
  KivBasDriveType drive_type_ = KivBasDriveType::kNone;
  bool substituted_ = false;
  bool on_usb_ = false;
};

// The bytes left to the calling user on the volume that holds an existing folder, whatever the form of its path.
KivBasResult KivBasGetFreeSpaceOf(KivBasStringView folder, uint64_t& free_bytes);

KivBasResult KivBasOpenVolumeRoot(wchar_t letter, KivBasHandle& root);
KivBasResult KivBasOpenVolumeDevice(wchar_t letter, KivBasHandle& device);
KivBasResult KivBasQueryVolumeSize(HANDLE volume, uint64_t* total_bytes, uint64_t* free_bytes);

// The device's STORAGE_BUS_TYPE; 0 with KIV_S_NO_SECURITY, a success, when it does not answer.
KivBasResult KivBasQueryStorageProperty(HANDLE volume, uint32_t& bus_type);
