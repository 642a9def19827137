#pragma once

#include <string>

#include "cef/browser.h"
#include "window/keyboard.h"
#include "window/mouse.h"
#include "window/picture.h"

// The window that shows a page's newest frame and collects what the user does in it. UI thread only. Its owner calls
// Destroy before letting go of it.
class View {
 public:
  // Called from inside the window procedure.
  class Owner {
   public:
    virtual void OnResized() = 0;
    virtual void OnInput(InputEvent event) = 0;
    virtual void OnContextMenu() = 0;
    virtual void OnCloseRequested() = 0;
    // Somebody else, as a rule the parent, is destroying the window.
    virtual void OnWindowLost() = 0;

   protected:
    ~Owner() = default;
  };

  explicit View(Owner& owner) : owner_(owner) {}

  bool Create(const CefWindowInfo& info);
  void Destroy();

  // Null unless it exists.
  HWND window() const { return window_; }
  SIZE ClientSize() const;

  // The frame is decoded only when it is painted, so one that is replaced before that costs nothing.
  void ShowFrame(std::string png_in_base64);
  // By its name in CSS.
  void SetPointerShape(std::string_view name);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT id, WPARAM wparam, LPARAM lparam);
  // False leaves the message to Windows.
  bool Handle(const MSG& message);
  bool HandleInput(const MSG& message);
  void Paint();

  Owner& owner_;
  HWND window_ = nullptr;
  HCURSOR cursor_ = LoadCursorW(nullptr, IDC_ARROW);
  std::string newest_frame_;
  Picture picture_;
  Mouse mouse_;
  Keyboard keyboard_;
};
