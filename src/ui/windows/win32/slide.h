#pragma once

#include "ui/windows/win32/desktop.h"

// The way of a toaster from behind the edge of the work area to its place, in screen coordinates.
class KivUiWin32Rect {
 public:
  void Init(const RECT& target, KivUiTaskbarSide side);
  // False once it has arrived.
  bool Step();

  const RECT& current() const { return current_; }
  // The part that has come out so far.
  RECT Visible() const;

 private:
  RECT target_{};
  RECT current_{};
};
