#pragma once

#include "base/native/windows.h"

enum class KivUiTaskbarSide { kBottom, kLeft, kTop, kRight };

// The primary screen and the part of it that the taskbar leaves free.
struct KivUiDesktop {
  static KivUiDesktop Current();

  KivUiTaskbarSide TaskbarSide() const;
  // Where a toaster of this size goes: the corner beside the taskbar.
  RECT Corner(SIZE size) const;

  SIZE screen;
  RECT work_area;
};

inline RECT KivUiWorkArea(SIZE size) { return KivUiDesktop::Current().Corner(size); }

// Whether a window of this rectangle, in workspace coordinates as a window placement holds it, has a size that window
// messages can carry, and enough of it on some monitor's work area to be seen and taken hold of.
bool KivUiFitsOnScreen(const RECT& rect);
// The same for one monitor, leaving the size aside.
bool KivUiShowsOnMonitor(const RECT& rect, const MONITORINFO& monitor);

// Answers the window that was in front before.
HWND KivUiBringToFront(HWND window);
