#include "ui/windows/win32/window.h"

#include <atomic>

namespace {

constexpr wchar_t kWindowClassName[] = L"af84d1f6-1f9d-4dd1-adda-343ff1a1eb7d";

constinit std::atomic<HINSTANCE> module_instance = nullptr;

KivUiWin32Window* BoundObject(HWND window) {
  return reinterpret_cast<KivUiWin32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

WNDCLASSEXW DefaultClass(const wchar_t* name) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = KivUiWin32WindowProc;
  window_class.hInstance = module_instance;
  window_class.hIcon = window_class.hIconSm = LoadIconW(nullptr, IDI_APPLICATION);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  window_class.lpszClassName = name;
  return window_class;
}

}  // namespace

HINSTANCE KivUiModuleInstance() { return module_instance; }

void KivUiSetModuleInstance(HINSTANCE instance) { module_instance = instance; }

LRESULT CALLBACK KivUiWin32WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE && lparam) {
    if (auto* created = static_cast<KivUiWin32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams)) {
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      created->handle_ = window;
    }
  }
  KivUiWin32Window* const object = BoundObject(window);
  return object ? object->WindowProc(window, message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

KivUiWin32Window::~KivUiWin32Window() {
  Destroy();
  // A library's classes would outlive it. The system refuses this while the class has other windows.
  if (registered_class_) UnregisterClassW(MAKEINTATOM(registered_class_), module_instance);
}

KivUiWin32Window* KivUiWin32Window::FromHandle(HWND window) {
  const bool ours = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
                    GetClassLongPtrW(window, GCLP_WNDPROC) == reinterpret_cast<ULONG_PTR>(KivUiWin32WindowProc);
  return ours ? BoundObject(window) : nullptr;
}

HWND KivUiWin32Window::Create(HWND parent) {
  WNDCLASSEXW window_class{};
  FillWindowClass(window_class);
  if (!Register(window_class)) return nullptr;
  CREATESTRUCTW params{};
  params.lpszClass = window_class.lpszClassName;
  params.hwndParent = parent;
  FillCreateParams(params);
  return CreateWith(params);
}

HWND KivUiWin32Window::CreateInRect(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name, DWORD style,
                                    const RECT& rect, HWND parent, HMENU menu) {
  return CreateEx(ex_style, class_name, window_name, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent, menu);
}

HWND KivUiWin32Window::CreateEx(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name, DWORD style,
                                int x, int y, int width, int height, HWND parent, HMENU menu) {
  if (!Register(DefaultClass(class_name))) return nullptr;
  return CreateWith({.lpCreateParams = nullptr,
                     .hInstance = nullptr,
                     .hMenu = menu,
                     .hwndParent = parent,
                     .cy = height,
                     .cx = width,
                     .y = y,
                     .x = x,
                     .style = static_cast<LONG>(style),
                     .lpszName = window_name,
                     .lpszClass = class_name,
                     .dwExStyle = ex_style});
}

bool KivUiWin32Window::Destroy() {
  const bool destroyed = IsWindow(handle_) && DestroyWindow(handle_);
  handle_ = nullptr;
  return destroyed;
}

void KivUiWin32Window::FillWindowClass(WNDCLASSEXW& window_class) { window_class = DefaultClass(kWindowClassName); }

void KivUiWin32Window::FillCreateParams(CREATESTRUCTW& params) {
  params.style = WS_OVERLAPPEDWINDOW;
  params.x = params.y = params.cx = params.cy = CW_USEDEFAULT;
}

LRESULT KivUiWin32Window::DispatchMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      if (!OnCreate(*reinterpret_cast<CREATESTRUCTW*>(lparam))) return -1;
      break;
    case WM_DESTROY:
      if (OnDestroy()) return 0;
      break;
    case WM_SIZE:
      if (OnSize(wparam, LOWORD(lparam), HIWORD(lparam))) return 0;
      break;
    case WM_PAINT:
      if (Paint(window)) return 0;
      break;
    case WM_ERASEBKGND:
      if (OnEraseBackground(reinterpret_cast<HDC>(wparam))) return 1;
      break;
    case WM_NCPAINT:
      if (PaintFrame(window)) return 0;
      break;
    case WM_TIMER:
      if (OnTimer(wparam)) return 0;
      break;
    case WM_PRINTCLIENT:
      return wparam && OnPrintClient(reinterpret_cast<HDC>(wparam), lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool KivUiWin32Window::Register(const WNDCLASSEXW& window_class) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(module_instance, window_class.lpszClassName, &existing)) return true;
  registered_class_ = RegisterClassExW(&window_class);
  return registered_class_ != 0;
}

HWND KivUiWin32Window::CreateWith(const CREATESTRUCTW& params) {
  handle_ = CreateWindowExW(params.dwExStyle, params.lpszClass, params.lpszName, params.style, params.x, params.y,
                            params.cx, params.cy, params.hwndParent, params.hMenu, module_instance, this);
  return handle_;
}

bool KivUiWin32Window::Paint(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) {
    PAINTSTRUCT paint{};
    const HDC context = BeginPaint(window, &paint);
    const bool handled = context && OnPaint(context);
    EndPaint(window, &paint);
    return handled;
  }
  const HDC context = GetDC(window);
  if (!context) return false;
  const bool handled = OnPaint(context);
  ReleaseDC(window, context);
  return handled;
}

bool KivUiWin32Window::PaintFrame(HWND window) {
  const HDC context = GetWindowDC(window);
  const bool handled = OnNcPaint(context);
  ReleaseDC(window, context);
  return handled;
}
