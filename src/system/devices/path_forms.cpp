#include "system/devices/path_forms.h"

#include "base/text/text_compare.h"

namespace {

constexpr KivBasStringView kWin32Prefix = L"\\\\?\\";
constexpr KivBasStringView kNtPrefix = L"\\??\\";
constexpr KivBasStringView kUncComponent = L"\\UNC\\";

bool HasCharAt(KivBasStringView text, size_t index, wchar_t ch) { return index < text.Length() && text[index] == ch; }

bool StartsWithDriveRoot(KivBasStringView path) { return path.Mid(1, 2) == L":\\"; }

bool IsUncTail(KivBasStringView tail) {
  return tail.Length() > kUncComponent.Length() && KivBasStartsWithNoCase(tail, kUncComponent);
}

KivBasStringView BehindFirstComponent(KivBasStringView path) {
  const size_t end = path.FindChar(L'\\');
  return end == kKivBasNotFound ? KivBasStringView() : path.Mid(end + 1);
}

KivBasResult ClassifyPrefixed(KivBasStringView path, KivBasPathClass& path_class) {
  const KivBasStringView rest = path.Mid(kNtPrefix.Length());
  if (HasCharAt(rest, 1, L':')) {
    path_class = {.view = rest, .is_dos = true};
    return BAS_OK;
  }
  const KivBasStringView tail = path.Mid(kNtPrefix.Length() - 1);
  if (path.StartsWith(kWin32Prefix) && !IsUncTail(tail)) return BAS_E_INVALIDARG;
  path_class = {.view = tail, .is_unc = IsUncTail(tail)};
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasClassifyPath(KivBasStringView path, KivBasPathClass& path_class) {
  if (HasCharAt(path, 1, L':')) {
    if (!path.IsAbsolutePath()) return BAS_E_INVALIDARG;
    path_class = {.view = path, .is_dos = true};
    return BAS_OK;
  }
  if (!path.StartsWith(L"\\")) return BAS_E_INVALIDARG;

  if (path.Length() > kNtPrefix.Length()) {
    if (path.StartsWith(kWin32Prefix) || path.StartsWith(kNtPrefix)) return ClassifyPrefixed(path, path_class);
    if (path.StartsWith(L"\\\\.\\")) return BAS_E_UNSUPPORTED_TYPE;
    if (path.StartsWith(L"\\\\")) {
      path_class = {.view = path, .is_dos = true, .is_unc = true};
      return BAS_OK;
    }
  }
  path_class = {.view = path, .is_unc = IsUncTail(path)};
  return BAS_OK;
}

std::optional<KivBasStringView> KivBasFindFileNamePart(KivBasStringView path) {
  if (!path.Data()) return std::nullopt;
  if (path.IsEmpty() || StartsWithDriveRoot(path)) return path;
  if (path.StartsWith(L"\\\\") && !HasCharAt(path, 2, L'?')) return path.Mid(1);

  for (const KivBasStringView prefix : {KivBasStringView(L"\\DosDevices\\"), kNtPrefix, kWin32Prefix}) {
    if (!KivBasStartsWithNoCase(path, prefix)) continue;
    const KivBasStringView tail = path.Mid(prefix.Length() - 1);
    if (KivBasStartsWithNoCase(tail, kUncComponent)) return tail.Mid(kUncComponent.Length() - 1);
    if (StartsWithDriveRoot(tail.Mid(1))) return tail.Mid(1);
  }
  return std::nullopt;
}

std::optional<KivBasStringView> KivBasPathBehindDevice(KivBasStringView path, KivBasStringView device) {
  if (device.IsEmpty() || !path.StartsWith(device)) return std::nullopt;
  const KivBasStringView tail = path.Mid(device.Length());
  if (!tail.IsEmpty() && tail.Front() != L'\\') return std::nullopt;
  return tail;
}

KivBasStringView KivBasSkipLogonComponent(KivBasStringView path) {
  return path.StartsWith(L";") ? BehindFirstComponent(path) : path;
}

KivBasStringView KivBasSkipRedirectorDrivePrefix(KivBasStringView path, wchar_t* drive_letter) {
  constexpr size_t kShortestComponent = 3;
  while (path.Length() > kShortestComponent && (path[0] == L';' || path[1] == L':')) {
    const KivBasStringView drive = path[0] == L';' ? path.Mid(1) : path;
    if (drive_letter && drive[1] == L':') *drive_letter = drive[0];
    path = BehindFirstComponent(path);
  }
  return path;
}
