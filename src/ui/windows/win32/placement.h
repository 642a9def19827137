#pragma once

#include "base/native/windows.h"
#include "base/object/ref_ptr.h"
#include "base/text/string_view.h"

// The system's calls about a window's place. The process has one, which any thread may use.
class KivUiWin32Api : public KivBasRefObject {
 public:
  // Null when memory runs out.
  static KivBasRefPtr<KivUiWin32Api> Get();
  // One of the module's exit steps.
  static void Shutdown();

  virtual bool SetPropW(HWND window, const wchar_t* name, HANDLE data) { return ::SetPropW(window, name, data); }
  virtual bool SetWindowPlacement(HWND window, const WINDOWPLACEMENT& in) { return ::SetWindowPlacement(window, &in); }
  virtual bool GetWindowPlacement(HWND window, WINDOWPLACEMENT& out) { return ::GetWindowPlacement(window, &out); }
  virtual bool IsWindow(HWND window) { return ::IsWindow(window); }
};

// A saved window that is narrower or lower than this is not restored, since no page can be used at such a size, and
// the window opens at its default rectangle instead.
inline constexpr SIZE kUiSmallestRestoredWindow{200, 150};

// Remembers in the user's registry where each named window stood. Any thread may make and use one.
class KivUiWindowPlacement {
 public:
  explicit KivUiWindowPlacement(KivBasRefPtr<KivUiWin32Api> api = KivUiWin32Api::Get()) : api_(std::move(api)) {}

  KivBasResult Save(HWND window, KivBasStringView name) const;
  // A value that is damaged, not ours or too small gives BAS_E_INVALID_DATA. A failure leaves `placement` alone.
  KivBasResult Load(KivBasStringView name, WINDOWPLACEMENT& placement) const;
  // The window stays hidden.
  KivBasResult Restore(HWND window, KivBasStringView name) const;

 private:
  KivBasResult CheckWindow(HWND window) const;

  KivBasRefPtr<KivUiWin32Api> api_;
};
