#include "window/view.h"

#include "support/text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // NOLINT(bugprone-reserved-identifier): the linker's name.

namespace {

constexpr wchar_t kClassName[] = L"KivBrowserView";

const std::pair<std::string_view, const wchar_t*> kCursors[] = {
    {"pointer", IDC_HAND}, {"text", IDC_IBEAM},     {"wait", IDC_WAIT},
    {"move", IDC_SIZEALL}, {"not-allowed", IDC_NO}, {"progress", IDC_APPSTARTING},
};

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace

bool View::Create(const CefWindowInfo& info) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = ThisModule();
  window_class.lpszClassName = kClassName;
  if (!RegisterClassW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  window_ = CreateWindowExW(info.ex_style, kClassName, L"", info.style, info.x, info.y, info.width, info.height,
                            info.parent_window, nullptr, ThisModule(), nullptr);
  if (!window_) return false;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

void View::Destroy() {
  if (HWND window = std::exchange(window_, nullptr)) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  newest_frame_ = std::string();
  picture_ = Picture();
}

SIZE View::ClientSize() const {
  RECT client{};
  GetClientRect(window_, &client);
  return {client.right, client.bottom};
}

void View::ShowFrame(std::string png_in_base64) {
  if (!window_) return;
  newest_frame_ = std::move(png_in_base64);
  InvalidateRect(window_, nullptr, FALSE);
}

void View::SetPointerShape(std::string_view name) {
  const auto* known = std::ranges::find(kCursors, name, [](const auto& entry) { return entry.first; });
  cursor_ = LoadCursorW(nullptr, known == std::end(kCursors) ? IDC_ARROW : known->second);
  POINT pointer{};
  if (GetCursorPos(&pointer) && WindowFromPoint(pointer) == window_) SetCursor(cursor_);
}

LRESULT CALLBACK View::WindowProc(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
  auto* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view && view->Handle({window, id, wparam, lparam, static_cast<DWORD>(GetMessageTime()), {}}))
    return id == WM_ERASEBKGND || id == WM_SETCURSOR;
  return DefWindowProcW(window, id, wparam, lparam);
}

bool View::Handle(const MSG& message) {
  switch (message.message) {
    case WM_PAINT:
      Paint();
      return true;
    case WM_ERASEBKGND:
      return true;
    case WM_SIZE:
      if (message.wParam != SIZE_MINIMIZED) owner_.OnResized();
      return true;
    case WM_SETFOCUS:
      if (GetFocus() != window_) SetFocus(window_);
      return true;
    case WM_SETCURSOR:
      if (LOWORD(message.lParam) != HTCLIENT) return false;
      SetCursor(cursor_);
      return true;
    case WM_CLOSE:
      owner_.OnCloseRequested();
      return true;
    case WM_DESTROY:
      SetWindowLongPtrW(std::exchange(window_, nullptr), GWLP_USERDATA, 0);
      owner_.OnWindowLost();
      return true;
    default:
      return HandleInput(message);
  }
}

bool View::HandleInput(const MSG& message) {
  std::optional<InputEvent> event = mouse_.Translate(message);
  if (!event) event = keyboard_.Translate(message);
  if (!event) return false;
  owner_.OnInput(std::move(*event));
  if (message.message == WM_RBUTTONUP) owner_.OnContextMenu();
  return message.message != WM_SYSKEYDOWN;  // Alt+F4 is Windows' business too.
}

void View::Paint() {
  if (!newest_frame_.empty()) {
    if (auto picture = DecodePng(DecodeBase64(std::exchange(newest_frame_, {})))) picture_ = std::move(*picture);
  }
  PAINTSTRUCT paint;
  HDC device = BeginPaint(window_, &paint);
  if (!picture_.pixels.empty()) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = picture_.width;
    format.bmiHeader.biHeight = -picture_.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    SetDIBitsToDevice(device, 0, 0, picture_.width, picture_.height, 0, 0, 0, picture_.height, picture_.pixels.data(),
                      &format, DIB_RGB_COLORS);
    ExcludeClipRect(device, 0, 0, picture_.width, picture_.height);
  }
  FillRect(device, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EndPaint(window_, &paint);
}
