#pragma once

#include "base/result.h"
#include "ui/windows/win32/window.h"

// A window that is never shown and only receives what is sent or posted to it.
class KivUiMessageWindow : public KivUiWin32Window {
 public:
  KivBasResult Create();

 protected:
  void FillWindowClass(WNDCLASSEXW& window_class) override;
  void FillCreateParams(CREATESTRUCTW& params) override;
};
