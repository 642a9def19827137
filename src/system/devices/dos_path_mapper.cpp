#include "system/devices/dos_path_mapper.h"

#include "base/text/text_buffer.h"
#include "base/text/text_compare.h"
#include "system/devices/drives.h"
#include "system/devices/mount_points.h"
#include "system/devices/path_forms.h"
#include "system/devices/symbolic_link.h"
#include "system/folders/known_folders.h"

namespace {

constexpr KivBasStringView kDevices = L"\\Device\\";
constexpr size_t kShortestDeviceName = 5;

// Where one begins like another, the longer stands first.
constexpr KivBasStringView kRedirectors[] = {
    L"WinDfs\\Root\\",   L"WinDfs\\", L"HGFS\\",  L"NetWareRedirector\\",
    L"Mup\\DfsClient\\", L"Mup\\",    L"NwRdr\\", L"LanmanRedirector\\",
};

KivBasResult MapByVolumeName(KivBasStringView device_path, KivBasString& dos_path) {
  constexpr size_t kPrefixLength = KivBasStringView(L"\\??\\").Length();
  KivBasMountPointList mount_points;
  KIV_TRY(mount_points.Load());
  for (const KivBasString& volume : mount_points.volume_names()) {
    KivBasString device;
    if (Failed(KivBasQuerySymbolicLink(volume, device))) continue;
    if (const auto tail = KivBasPathBehindDevice(device_path, device))
      return dos_path.Concat(L"\\\\.\\", volume.Mid(kPrefixLength), *tail);
  }
  return BAS_E_PATH_NOT_FOUND;
}

KivBasResult MapLocalPath(KivBasStringView device_path, KivBasString& dos_path) {
  KivBasDriveLetters letters;
  KIV_TRY(KivBasGetProcessDeviceMap(letters));
  for (const wchar_t letter : letters) {
    KivBasDriveMap drive;
    if (Failed(drive.ResolveNetworkLink(letter))) continue;
    if (const auto tail = KivBasPathBehindDevice(device_path, drive.target)) return drive.MakeDosPath(*tail, dos_path);
  }
  return MapByVolumeName(device_path, dos_path);
}

}  // namespace

KivBasResult KivBasDevicePathToDosPath(KivBasStringView device_path, KivBasString& dos_path) {
  if (device_path.Length() > 2 && device_path.StartsWith(L"\\\\")) return dos_path.Assign(device_path);

  const KivBasStringView device = device_path.Mid(kDevices.Length());
  if (!device_path.StartsWith(kDevices) || device.Length() < kShortestDeviceName) return BAS_E_INVALIDARG;
  for (const KivBasStringView redirector : kRedirectors) {
    if (device.StartsWith(redirector))
      return dos_path.Concat(L"\\\\", KivBasSkipRedirectorDrivePrefix(device.Mid(redirector.Length())));
  }
  return MapLocalPath(device_path, dos_path);
}

KivBasResult KivBasResolveRedirectorPath(KivBasStringView device_path, KivBasTextBuffer& dos_path, size_t* needed) {
  KivBasString text;
  KIV_TRY(KivBasDevicePathToDosPath(device_path, text));
  return KivBasTextBufferAssign(text, dos_path, needed);
}

KivBasResult KivBasDosPathMapper::Map(KivBasStringView path, KivBasString& dos_path) {
  constexpr KivBasStringView kUnc = L"\\UNC";
  constexpr KivBasStringView kSystemRoot = L"\\SystemRoot\\";

  KivBasPathClass form;
  KIV_TRY(KivBasClassifyPath(path, form));
  if (form.is_dos) return dos_path.Assign(form.view);
  if (form.is_unc) return dos_path.Concat(L'\\', form.view.Mid(kUnc.Length()));
  if (!KivBasStartsWithNoCase(form.view, kSystemRoot)) return KivBasDevicePathToDosPath(form.view, dos_path);

  KivBasString windows;
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kWindows, windows));
  return dos_path.Concat(windows.View().TrimmedRight(L"\\"), L'\\', form.view.Mid(kSystemRoot.Length()));
}
