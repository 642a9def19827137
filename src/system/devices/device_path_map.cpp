#include "system/devices/device_path_map.h"

#include "system/devices/path_forms.h"

KivBasResult KivBasDevicePathMap::Build() {
  KivBasDriveLetters letters;
  KIV_TRY(KivBasGetProcessDeviceMap(letters));
  KivBasVector<KivBasDriveMap> drives;
  KIV_TRY(drives.Reserve(letters.count));
  for (const wchar_t letter : letters) {
    KivBasDriveMap drive;
    if (Succeeded(drive.ReadLink(letter))) KIV_TRY(drives.PushBack(std::move(drive)));
  }
  drives_ = std::move(drives);
  built_ = true;
  return BAS_OK;
}

KivBasResult KivBasDevicePathMap::NtToDosPath(KivBasStringView nt_path, KivBasString& dos_path) const {
  if (!built_) return BAS_E_NOT_INITIALIZED;
  if (nt_path.IsEmpty()) return dos_path.Assign({});

  for (const KivBasDriveMap& drive : drives_) {
    const std::optional<KivBasStringView> tail = KivBasPathBehindDevice(nt_path, drive.target);
    if (tail && !tail->IsEmpty()) return drive.MakeDosPath(*tail, dos_path);
  }
  if (nt_path.StartsWith(kKivBasLanmanRedirector))
    return dos_path.Concat(L"\\\\", KivBasSkipLogonComponent(nt_path.Mid(kKivBasLanmanRedirector.Length())));
  dos_path.Clear();
  return BAS_E_PATH_NOT_FOUND;
}

KivBasResult KivBasDevicePathMap::DeviceToDosPath(KivBasStringView device, KivBasString& drive) const {
  if (!built_) return BAS_E_NOT_INITIALIZED;
  for (const KivBasDriveMap& candidate : drives_) {
    if (candidate.target == device) return candidate.MakeDosPath({}, drive);
  }
  return BAS_E_PATH_NOT_FOUND;
}
