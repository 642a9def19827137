#pragma once

#include "base/native/windows.h"

// The base of the application: it keeps the module's instance and runs the message loop of the windows' thread.
class KivUiWin32App {
 public:
  virtual ~KivUiWin32App() = default;

  void SetInstance(HINSTANCE instance);
  // Answers ExitInstance after WM_QUIT, and -1 without it when no message can be fetched.
  int RunMessageLoop();
  virtual int ExitInstance();
  // Offers a key or mouse message to our windows, from its target up to the main window.
  bool PreTranslateMessage(MSG* message);

 protected:
  void set_main_window(HWND window) { main_window_ = window; }

 private:
  HWND main_window_ = nullptr;
  int exit_code_ = -1;
};
