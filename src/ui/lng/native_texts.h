#pragma once

#include "system/process/loaded_module.h"
#include "ui/lng/lng_core.h"

// Translates the texts of windows and menus that are tokens. It finds user32's functions at run time, so that the rest
// of the translation module works without them. KivUiLng owns this and guards every call.
class KivUiNativeTexts {
 public:
  // A failure is kept, and is the answer from then on.
  KivBasResult ResolveUser32();

  // The window and its direct children.
  KivBasResult TranslateWindow(KivUiLngCore& core, HWND window) const;
  KivBasResult TranslateMenu(KivUiLngCore& core, HMENU menu) const;

 private:
  KivBasResult LoadUser32();
  KivBasResult TranslateWindowText(KivUiLngCore& core, HWND window) const;
  KivBasResult TranslateMenuItem(KivUiLngCore& core, HMENU menu, int position) const;

  KivBasLoadedModule user32_;
  KivBasResult resolution_ = BAS_OK;
  decltype(&::GetMenuItemInfoW) get_menu_item_info_ = nullptr;
  decltype(&::GetWindow) get_window_ = nullptr;
  decltype(&::GetTopWindow) get_top_window_ = nullptr;
  decltype(&::SetWindowTextW) set_window_text_ = nullptr;
  decltype(&::GetWindowTextW) get_window_text_ = nullptr;
  decltype(&::GetMenuItemID) get_menu_item_id_ = nullptr;
  decltype(&::GetMenuStringW) get_menu_string_ = nullptr;
  decltype(&::GetSubMenu) get_sub_menu_ = nullptr;
  decltype(&::GetMenuItemCount) get_menu_item_count_ = nullptr;
  decltype(&::IsMenu) is_menu_ = nullptr;
  decltype(&::SetMenuItemInfoW) set_menu_item_info_ = nullptr;
};
