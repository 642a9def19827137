#include "ui/windows/win32/placement.h"

#include <array>
#include <bit>
#include <cstring>

#include "base/object/singleton.h"
#include "system/registry/key.h"
#include "ui/windows/win32/desktop.h"

namespace {

constexpr KivBasStringView kBaseKey = L"SOFTWARE\\Kiv\\Framework\\0\\Dialogs\\WindowsPos";
constexpr KivBasStringView kValueName = L"WndPos";
constexpr wchar_t kMaximizedProperty[] = L"KIVMAXIMIZE";

struct StoredPlacement {
  WINDOWPLACEMENT placement;
  uint32_t check_word;
};
static_assert(sizeof(StoredPlacement) == 48);

constinit KivBasSingleton<KivUiWin32Api> win32_api;

uint32_t CheckWord(const WINDOWPLACEMENT& placement) {
  constexpr size_t kWordBits = 32;
  const auto bytes = std::bit_cast<std::array<uint8_t, sizeof(placement)>>(placement);
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); ++i) sum += uint32_t{bytes[i]} << (i % kWordBits);
  return sum;
}

KivBasResult KeyPath(KivBasStringView name, KivBasString& path) {
  return name.IsEmpty() ? BAS_E_INVALIDARG : path.Format(L"%s\\%s\\", kBaseKey, name);
}

}  // namespace

KivBasRefPtr<KivUiWin32Api> KivUiWin32Api::Get() {
  KivBasRefPtr<KivUiWin32Api> api;
  (void)win32_api.Get(api);
  return api;
}

void KivUiWin32Api::Shutdown() { win32_api.Shutdown(); }

KivBasResult KivUiWindowPlacement::Save(HWND window, KivBasStringView name) const {
  KIV_TRY(CheckWindow(window));
  StoredPlacement stored{};
  stored.placement.length = sizeof(stored.placement);
  if (!api_->GetWindowPlacement(window, stored.placement)) return KivBasLastError();
  if (stored.placement.showCmd == SW_SHOWMINIMIZED) stored.placement.showCmd = SW_SHOWNORMAL;
  stored.check_word = CheckWord(stored.placement);

  KivBasString path;
  KIV_TRY(KeyPath(name, path));
  KivBasRegKey key(HKEY_CURRENT_USER);
  KIV_TRY(key.CreatePath(path));
  const KivBasResult result = key.WriteBinary(kValueName, {reinterpret_cast<const uint8_t*>(&stored), sizeof(stored)});
  if (Failed(result)) (void)key.DeleteSubkeyTree(L"");
  return result;
}

KivBasResult KivUiWindowPlacement::Load(KivBasStringView name, WINDOWPLACEMENT& placement) const {
  KivBasString path;
  KIV_TRY(KeyPath(name, path));
  KivBasRegKey key(HKEY_CURRENT_USER);
  KIV_TRY(key.Open(path));
  KivBasByteVector bytes;
  KIV_TRY(key.ReadBinary(kValueName, bytes));

  StoredPlacement stored{};
  if (bytes.Size() != sizeof(stored)) return BAS_E_INVALID_DATA;
  std::memcpy(&stored, bytes.Data(), sizeof(stored));
  if (stored.check_word != CheckWord(stored.placement) || stored.placement.length != sizeof(stored.placement))
    return BAS_E_INVALID_DATA;
  // The check word drops the bits that it shifts past its top, so a damaged rectangle can pass it.
  const RECT& rect = stored.placement.rcNormalPosition;
  if (!KivUiFitsOnScreen(rect) || int64_t{rect.right} - rect.left < kUiSmallestRestoredWindow.cx ||
      int64_t{rect.bottom} - rect.top < kUiSmallestRestoredWindow.cy)
    return BAS_E_INVALID_DATA;
  placement = stored.placement;
  return BAS_OK;
}

KivBasResult KivUiWindowPlacement::Restore(HWND window, KivBasStringView name) const {
  KIV_TRY(CheckWindow(window));
  WINDOWPLACEMENT placement{};
  KIV_TRY(Load(name, placement));
  if (placement.showCmd == SW_SHOWMAXIMIZED) api_->SetPropW(window, kMaximizedProperty, reinterpret_cast<HANDLE>(1));
  placement.showCmd = SW_HIDE;
  return api_->SetWindowPlacement(window, placement) ? BAS_OK : KivBasLastError();
}

KivBasResult KivUiWindowPlacement::CheckWindow(HWND window) const {
  if (!api_) return BAS_E_OUTOFMEMORY;
  return window && api_->IsWindow(window) ? BAS_OK : BAS_E_INVALIDARG;
}
