#include "window/mouse.h"

#include <windowsx.h>

namespace {

constexpr double kPixelsPerNotch = 100;

struct Button {
  const char* name;
  UINT down;
  UINT up;
  WPARAM key_flag;
  int bit;
};
constexpr Button kButtons[] = {
    {"left", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 1},
    {"right", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 2},
    {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 4},
};

POINT PointOf(const MSG& message) { return {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)}; }

InputEvent MakeEvent(const char* type, HWND window, POINT point, WPARAM keys) {
  Json params = {{"type", type}, {"x", point.x}, {"y", point.y}, {"modifiers", CurrentModifiers()}};
  int held = 0;
  for (const Button& button : kButtons) {
    if (!(keys & button.key_flag)) continue;
    if (held == 0) params["button"] = button.name;
    held |= button.bit;
  }
  params["buttons"] = held;
  POINT origin{};
  ClientToScreen(window, &origin);
  return {"Input.dispatchMouseEvent", std::move(params), origin};
}

InputEvent OnWheel(const MSG& message) {
  POINT point = PointOf(message);
  ScreenToClient(message.hwnd, &point);
  InputEvent event = MakeEvent("mouseWheel", message.hwnd, point, GET_KEYSTATE_WPARAM(message.wParam));
  const double distance = GET_WHEEL_DELTA_WPARAM(message.wParam) * kPixelsPerNotch / WHEEL_DELTA;
  event.params["deltaX"] = message.message == WM_MOUSEHWHEEL ? distance : 0;
  event.params["deltaY"] = message.message == WM_MOUSEWHEEL ? -distance : 0;
  return event;
}

}  // namespace

std::optional<InputEvent> Mouse::Translate(const MSG& message) {
  if (message.message == WM_MOUSEMOVE) return OnMove(message);
  if (message.message == WM_MOUSELEAVE) return OnLeave(message.hwnd);
  if (message.message == WM_MOUSEWHEEL || message.message == WM_MOUSEHWHEEL) return OnWheel(message);
  for (const Button& button : kButtons) {
    const bool pressed = message.message == button.down;
    if (!pressed && message.message != button.up) continue;
    InputEvent event =
        MakeEvent(pressed ? "mousePressed" : "mouseReleased", message.hwnd, PointOf(message), message.wParam);
    event.params["button"] = button.name;
    event.params["clickCount"] = pressed ? CountClick(message) : clicks_;
    if (pressed) {
      SetFocus(message.hwnd);
      SetCapture(message.hwnd);
    } else if (event.params["buttons"] == 0) {
      ReleaseCapture();
    }
    return event;
  }
  return std::nullopt;
}

InputEvent Mouse::OnMove(const MSG& message) {
  if (!tracking_) {
    TRACKMOUSEEVENT request{sizeof(request), TME_LEAVE, message.hwnd, 0};
    tracking_ = TrackMouseEvent(&request);
  }
  return MakeEvent("mouseMoved", message.hwnd, PointOf(message), message.wParam);
}

// The protocol has no event for leaving, but a move to where the pointer now is ends the hover just as well.
InputEvent Mouse::OnLeave(HWND window) {
  tracking_ = false;
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(window, &point);
  const bool dragging = GetCapture() == window && GetKeyState(VK_LBUTTON) < 0;
  return MakeEvent("mouseMoved", window, point, dragging ? MK_LBUTTON : 0);
}

int Mouse::CountClick(const MSG& press) {
  const bool repeats = press.message == last_press_.message && press.time - last_press_.time <= GetDoubleClickTime() &&
                       std::abs(PointOf(press).x - PointOf(last_press_).x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                       std::abs(PointOf(press).y - PointOf(last_press_).y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  last_press_ = press;
  clicks_ = repeats ? clicks_ + 1 : 1;
  return clicks_;
}
