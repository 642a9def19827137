#include "ui/windows/win32/desktop.h"

namespace {

constexpr UINT kFlashCount = 3;
constexpr UINT kProbeTimeoutMs = 500;

bool Answers(HWND window, UINT message) {
  return SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, kProbeTimeoutMs, nullptr) ||
         GetLastError() != ERROR_TIMEOUT;
}

}  // namespace

KivUiDesktop KivUiDesktop::Current() {
  KivUiDesktop desktop{{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, {}};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop.work_area, 0);
  return desktop;
}

KivUiTaskbarSide KivUiDesktop::TaskbarSide() const {
  using enum KivUiTaskbarSide;
  if (work_area.right - work_area.left < screen.cx) return work_area.left != 0 ? kLeft : kRight;
  return work_area.bottom - work_area.top < screen.cy && work_area.top != 0 ? kTop : kBottom;
}

RECT KivUiDesktop::Corner(SIZE size) const {
  const KivUiTaskbarSide side = TaskbarSide();
  const LONG left = side == KivUiTaskbarSide::kLeft ? work_area.left : work_area.right - size.cx;
  const LONG top = side == KivUiTaskbarSide::kTop ? work_area.top : work_area.bottom - size.cy;
  return {left, top, left + size.cx, top + size.cy};
}

HWND KivUiBringToFront(HWND window) {
  const HWND former = GetForegroundWindow();
  const DWORD former_thread = GetWindowThreadProcessId(former, nullptr);
  FLASHWINFO flash{sizeof(flash), window, FLASHW_TRAY | FLASHW_TIMERNOFG, kFlashCount, 0};
  FlashWindowEx(&flash);
  Answers(window, WM_NCPAINT);

  // Sharing the input of a thread that hangs would hang this one too.
  const bool attach = Answers(former, WM_NULL) && Answers(window, WM_NULL);
  if (attach) AttachThreadInput(GetCurrentThreadId(), former_thread, TRUE);
  SetForegroundWindow(window);
  if (attach) BringWindowToTop(window);
  SetFocus(window);
  if (attach) AttachThreadInput(GetCurrentThreadId(), former_thread, FALSE);
  return former;
}
