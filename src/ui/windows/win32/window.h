#pragma once

#include "base/native/windows.h"

// The instance that owns the interface's window classes and windows. Null outside the application's life.
HINSTANCE KivUiModuleInstance();
void KivUiSetModuleInstance(HINSTANCE instance);

LRESULT CALLBACK KivUiWin32WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The base of every window of the interface: it binds a Win32 window to the object and turns its messages into calls.
// Only the thread that runs the message loop uses it.
class KivUiWin32Window {
 public:
  KivUiWin32Window() = default;
  KivUiWin32Window(const KivUiWin32Window&) = delete;
  KivUiWin32Window& operator=(const KivUiWin32Window&) = delete;
  virtual ~KivUiWin32Window();

  // Null for a window of another thread or of a class that is not ours, whatever its user data holds.
  static KivUiWin32Window* FromHandle(HWND window);

  // These answer null when the window could not be made.
  HWND Create(HWND parent);
  HWND CreateInRect(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name, DWORD style,
                    const RECT& rect, HWND parent, HMENU menu);
  HWND CreateEx(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU menu);
  bool Destroy();

  HWND handle() const { return handle_; }

  virtual bool PreTranslateMessage(MSG&) { return false; }

 protected:
  virtual void FillWindowClass(WNDCLASSEXW& window_class);
  // The class name and the parent are filled in already.
  virtual void FillCreateParams(CREATESTRUCTW& params);

  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DispatchMessage(window, message, wparam, lparam);
  }
  LRESULT DispatchMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  // False makes the creation fail.
  virtual bool OnCreate(CREATESTRUCTW&) { return true; }
  // True means handled; the rest goes to the system.
  virtual bool OnPaint(HDC) { return false; }
  virtual bool OnNcPaint(HDC) { return false; }
  virtual bool OnPrintClient(HDC, LPARAM /*flags*/) { return false; }
  virtual bool OnEraseBackground(HDC) { return false; }
  virtual bool OnDestroy() { return false; }
  virtual bool OnTimer(UINT_PTR /*id*/) { return false; }
  virtual bool OnSize(UINT /*type*/, int /*width*/, int /*height*/) { return false; }

 private:
  friend LRESULT CALLBACK KivUiWin32WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  bool Register(const WNDCLASSEXW& window_class);
  HWND CreateWith(const CREATESTRUCTW& params);
  bool Paint(HWND window);
  bool PaintFrame(HWND window);

  HWND handle_ = nullptr;
  ATOM registered_class_ = 0;
};
