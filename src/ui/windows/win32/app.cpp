/*
 * Runs a thread's message loop and offers input messages to the window objects along a chain of
 * parents. The loop leaves its exit code in a member, from which ExitInstance answers after
 * clearing the module's instance.
 */
#include "ui/windows/win32/app.h"

#include "ui/windows/win32/window.h"

namespace {

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_UNICHAR) || (message >= WM_MOUSEFIRST && message <= WM_XBUTTONDBLCLK);
}

}  // namespace

void KivUiWin32App::SetInstance(HINSTANCE instance) { KivUiSetModuleInstance(instance); }

int KivUiWin32App::RunMessageLoop() {
  MSG message{};
  while (const BOOL fetched = GetMessageW(&message, nullptr, 0, 0)) {
    // A failure is -1, which is not zero and would otherwise keep the loop dispatching an old
    // message.
    if (fetched == -1) return -1;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Just the low 16 bits of the quit code are kept: 0x10001 gives 1.
  exit_code_ = LOWORD(message.wParam);
  return ExitInstance();
}

int KivUiWin32App::ExitInstance() {
  KivUiSetModuleInstance(nullptr);
  return exit_code_;
}

bool KivUiWin32App::PreTranslateMessage(MSG* message) {
  if (!message || !IsInput(message->message)) return false;
  for (HWND window = message->hwnd; window; window = GetParent(window)) {
    KivUiWin32Window* const object = KivUiWin32Window::FromHandle(window);
    if (object && object->PreTranslateMessage(*message)) return true;
    // The main window has had its turn by now. GetParent also answers the owner of a popup, so a
    // dialog's messages can climb to its owner.
    if (window == main_window_) break;
  }
  return false;
}
