/*
 * Works out where windows can go on the desktop, and brings a window to the front. Placing beside
 * the taskbar compares the primary screen with its work area, while the fit test goes through the
 * monitors until one shows enough of the rectangle. Bringing to front first probes the windows
 * concerned with a time limit, since it may join their threads' input for a moment.
 */
#include "ui/windows/win32/desktop.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr UINT kFlashCount = 3;
constexpr UINT kProbeTimeoutMs = 500;
// WM_SIZE and its kin carry each side in 16 signed bits.
constexpr int64_t kLongestSide = INT16_MAX;
// A side of a window that shows less than this on a screen is taken for lost; a smaller window must show whole.
constexpr int64_t kVisiblePart = 32;

struct MonitorSearch {
  const RECT& rect;
  bool found;
};

BOOL CALLBACK LookAtMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data) {
  auto& search = *reinterpret_cast<MonitorSearch*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  search.found = GetMonitorInfoW(monitor, &info) && KivUiShowsOnMonitor(search.rect, info);
  // Stopping at the first match also protects the result, which the next monitor would overwrite.
  return !search.found;
}

// Only a timeout counts as no answer; a send that fails for another reason still gives true.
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
  // The primary screen begins at 0, so a left edge elsewhere means a taskbar on the left. On a
  // screen 1920 wide, a work area from 60 to 1920 gives kLeft and one from 0 to 1860 gives kRight.
  // A work area as large as the screen ends as kBottom.
  if (work_area.right - work_area.left < screen.cx) return work_area.left != 0 ? kLeft : kRight;
  return work_area.bottom - work_area.top < screen.cy && work_area.top != 0 ? kTop : kBottom;
}

RECT KivUiDesktop::Corner(SIZE size) const {
  const KivUiTaskbarSide side = TaskbarSide();
  // With a work area of 1920 by 1040 from 0 and the taskbar below, a size of 300 by 100 gives left
  // 1620 and top 940.
  const LONG left = side == KivUiTaskbarSide::kLeft ? work_area.left : work_area.right - size.cx;
  const LONG top = side == KivUiTaskbarSide::kTop ? work_area.top : work_area.bottom - size.cy;
  return {left, top, left + size.cx, top + size.cy};
}

// Workspace coordinates begin at the corner of the work area of the monitor that shows the window.
bool KivUiShowsOnMonitor(const RECT& rect, const MONITORINFO& monitor) {
  const RECT& work = monitor.rcWork;
  // The shift turns workspace into screen coordinates: with a taskbar 60 wide on the left, a left
  // side of 0 really lies at 60. The sums are made in 64 bits, because stored coordinates may be
  // extreme.
  const int64_t dx = int64_t{work.left} - monitor.rcMonitor.left, dy = int64_t{work.top} - monitor.rcMonitor.top;
  const int64_t shown_width =
      std::min<int64_t>(rect.right + dx, work.right) - std::max<int64_t>(rect.left + dx, work.left);
  const int64_t shown_height =
      std::min<int64_t>(rect.bottom + dy, work.bottom) - std::max<int64_t>(rect.top + dy, work.top);
  // A side of 200 must show 32, a side of 20 all 20. The test for more than 0 also turns away an
  // empty side, for which the minimum would be 0.
  const auto enough = [](int64_t shown, int64_t side) { return shown > 0 && shown >= std::min(kVisiblePart, side); };
  return enough(shown_width, int64_t{rect.right} - rect.left) && enough(shown_height, int64_t{rect.bottom} - rect.top);
}

bool KivUiFitsOnScreen(const RECT& rect) {
  // Widened before subtracting, since the distance between two extreme 32-bit coordinates does not
  // fit in 32 bits.
  const int64_t width = int64_t{rect.right} - rect.left, height = int64_t{rect.bottom} - rect.top;
  if (width <= 0 || height <= 0 || width > kLongestSide || height > kLongestSide) return false;
  MonitorSearch search{rect, false};
  EnumDisplayMonitors(nullptr, nullptr, LookAtMonitor, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND KivUiBringToFront(HWND window) {
  // Read before anything changes the foreground, as it is both the answer and the source of the
  // thread to attach to.
  const HWND former = GetForegroundWindow();
  const DWORD former_thread = GetWindowThreadProcessId(former, nullptr);
  FLASHWINFO flash{sizeof(flash), window, FLASHW_TRAY | FLASHW_TIMERNOFG, kFlashCount, 0};
  FlashWindowEx(&flash);
  Answers(window, WM_NCPAINT);

  // Sharing the input of a thread that hangs would hang this one too.
  const bool attach = Answers(former, WM_NULL) && Answers(window, WM_NULL);
  // Windows may refuse the foreground to a thread that does not have it; sharing input with the
  // thread in front makes it consent.
  if (attach) AttachThreadInput(GetCurrentThreadId(), former_thread, TRUE);
  SetForegroundWindow(window);
  if (attach) BringWindowToTop(window);
  SetFocus(window);
  // Must mirror the attach above, or the two threads would go on sharing their input state.
  if (attach) AttachThreadInput(GetCurrentThreadId(), former_thread, FALSE);
  return former;
}
