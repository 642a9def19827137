#include "ui/lng/native_texts.h"

#include "base/native/kernel32_imports.h"
#include "ui/lng/results.h"

namespace {

constexpr int kLongestWindowText = 2048;

}  // namespace

KivBasResult KivUiNativeTexts::ResolveUser32() {
  if (Succeeded(resolution_) && !user32_.handle()) resolution_ = LoadUser32();
  return resolution_;
}

KivBasResult KivUiNativeTexts::LoadUser32() {
  if (!BasKernel32().IsLoaded()) return BAS_E_NOT_SUPPORTED;
  KIV_TRY(user32_.LoadSystemModule(L"user32.dll"));
  KIV_TRY(user32_.GetProcAddress("GetMenuItemInfoW", get_menu_item_info_));
  KIV_TRY(user32_.GetProcAddress("GetWindow", get_window_));
  KIV_TRY(user32_.GetProcAddress("GetTopWindow", get_top_window_));
  KIV_TRY(user32_.GetProcAddress("SetWindowTextW", set_window_text_));
  KIV_TRY(user32_.GetProcAddress("GetWindowTextW", get_window_text_));
  KIV_TRY(user32_.GetProcAddress("GetMenuItemID", get_menu_item_id_));
  KIV_TRY(user32_.GetProcAddress("GetMenuStringW", get_menu_string_));
  KIV_TRY(user32_.GetProcAddress("GetSubMenu", get_sub_menu_));
  KIV_TRY(user32_.GetProcAddress("GetMenuItemCount", get_menu_item_count_));
  KIV_TRY(user32_.GetProcAddress("IsMenu", is_menu_));
  return user32_.GetProcAddress("SetMenuItemInfoW", set_menu_item_info_);
}

KivBasResult KivUiNativeTexts::TranslateWindow(KivUiLngCore& core, HWND window) const {
  bool failed = Failed(TranslateWindowText(core, window));
  for (HWND child = get_top_window_(window); child; child = get_window_(child, GW_HWNDNEXT))
    failed |= Failed(TranslateWindowText(core, child));
  return failed ? LNG_E_WINDOW_TEXT : BAS_OK;
}

KivBasResult KivUiNativeTexts::TranslateWindowText(KivUiLngCore& core, HWND window) const {
  wchar_t token[kLongestWindowText] = {};
  get_window_text_(window, token, kLongestWindowText);
  if (token[0] != L'@') return BAS_OK;
  KivBasString text;
  KIV_TRY(core.Translate(token, text));
  set_window_text_(window, text.CStr());
  return BAS_OK;
}

KivBasResult KivUiNativeTexts::TranslateMenu(KivUiLngCore& core, HMENU menu) const {
  if (!menu || !is_menu_(menu)) return BAS_E_INVALIDARG;
  bool failed = false;
  for (int position = 0, count = get_menu_item_count_(menu); position < count; ++position) {
    const HMENU submenu = get_sub_menu_(menu, position);
    if (submenu) failed |= Failed(TranslateMenu(core, submenu));
    if (submenu || get_menu_item_id_(menu, position) != 0) failed |= Failed(TranslateMenuItem(core, menu, position));
  }
  return failed ? LNG_E_MENU_TEXT : BAS_OK;
}

KivBasResult KivUiNativeTexts::TranslateMenuItem(KivUiLngCore& core, HMENU menu, int position) const {
  KivBasString token;
  KIV_TRY(token.SetLength(get_menu_string_(menu, position, nullptr, 0, MF_BYPOSITION)));
  token.Truncate(get_menu_string_(menu, position, token.Data(), token.Length() + 1, MF_BYPOSITION));
  if (!token.StartsWith(L"@")) return BAS_OK;
  KivBasString text;
  KIV_TRY(core.Translate(token, text));

  MENUITEMINFOW item{.cbSize = offsetof(MENUITEMINFOW, hbmpItem), .fMask = MIIM_TYPE};
  if (get_menu_item_info_(menu, position, /*fByPosition=*/TRUE, &item)) {
    item.dwTypeData = text.Data();
    set_menu_item_info_(menu, position, /*fByPosition=*/TRUE, &item);
  }
  return BAS_OK;
}
