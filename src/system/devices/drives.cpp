#include "system/devices/drives.h"

#include "base/native/ntdll_process.h"
#include "system/devices/path_forms.h"
#include "system/devices/symbolic_link.h"

namespace {

constexpr uint32_t kLetterCount = L'z' - L'a' + 1;

NTSTATUS QueryDeviceMap(PROCESS_DEVICEMAP_INFORMATION& map) {
  return ZwQueryInformationProcess(NtCurrentProcess(), ProcessDeviceMap, &map, sizeof(map), nullptr);
}

// kernel32 knows the drives also where the native query is not offered.
bool IsNotOffered(NTSTATUS status) { return status == STATUS_INVALID_INFO_CLASS || status == STATUS_NOT_IMPLEMENTED; }

wchar_t ToUpper(wchar_t letter) { return letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter; }

}  // namespace

KivBasDriveLetters KivBasDriveLetters::FromMask(uint32_t drive_mask) {
  KivBasDriveLetters drives;
  for (uint32_t bit = 0; bit < kLetterCount; ++bit) {
    if ((drive_mask >> bit & 1) == 0) continue;
    wchar_t& letter = drives.letters[drives.count++];
    letter = L'a' + bit;
    if (letter == L'c') std::swap(letter, drives.letters.front());
  }
  return drives;
}

KivBasResult KivBasGetProcessDeviceMap(KivBasDriveLetters& letters) {
  PROCESS_DEVICEMAP_INFORMATION map{};
  const NTSTATUS status = QueryDeviceMap(map);
  if (!IsNotOffered(status)) KIV_TRY(NtResult(status));
  letters = KivBasDriveLetters::FromMask(NtSuccess(status) ? map.DriveMap : GetLogicalDrives());
  return BAS_OK;
}

KivBasResult KivBasGetDriveType(wchar_t letter, KivBasDriveType& type) {
  type = KivBasDriveType::kNone;
  const uint32_t bit = ToUpper(letter) - L'A';
  if (bit >= kLetterCount) return BAS_OK;

  PROCESS_DEVICEMAP_INFORMATION map{};
  const NTSTATUS status = QueryDeviceMap(map);
  uint32_t value = DRIVE_UNKNOWN;
  if (IsNotOffered(status)) {
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    value = GetDriveTypeW(root);
  } else {
    KIV_TRY(NtResult(status));
    if ((map.DriveMap >> bit & 1) != 0) value = map.DriveType[bit];
  }
  if (value >= DRIVE_REMOVABLE && value <= DRIVE_RAMDISK) type = static_cast<KivBasDriveType>(value);
  return BAS_OK;
}

KivBasResult KivBasDriveMap::ReadLink(wchar_t drive_letter) {
  letter = ToUpper(drive_letter);
  const wchar_t drive[] = {letter, L':', L'\0'};
  KIV_TRY(KivBasQueryDosDeviceTarget(drive, target));
  if (!target.StartsWith(kKivBasLanmanRedirector)) return BAS_OK;
  return target.Concat(kKivBasLanmanRedirector, KivBasSkipLogonComponent(target.Mid(kKivBasLanmanRedirector.Length())));
}

KivBasResult KivBasDriveMap::ResolveNetworkLink(wchar_t drive_letter) {
  KIV_TRY(ReadLink(drive_letter));
  for (int step = 0; step < kKivBasMaxLinkChain; ++step) {
    if (Failed(KivBasQuerySymbolicLink(target, target))) break;
  }
  return BAS_OK;
}

KivBasResult KivBasDriveMap::MakeDosPath(KivBasStringView tail, KivBasString& dos_path) const {
  return dos_path.Concat(letter, L':', tail);
}
