/*
 * Sets up a window that exists only to receive messages, by adjusting the class and the creation
 * parameters of the general window.
 */
#include "ui/windows/win32/message_window.h"

namespace {

constexpr wchar_t kWindowName[] = L"b3a12dd9-057f-4b03-b3fb-0cc2cb4f320b";
constexpr wchar_t kClassName[] = L"7849a470-5b87-49c1-aff5-6db848154cf5";

}  // namespace

KivBasResult KivUiMessageWindow::Create() { return KivUiWin32Window::Create(nullptr) ? BAS_OK : KivBasLastError(); }

void KivUiMessageWindow::FillWindowClass(WNDCLASSEXW& window_class) {
  // The base fills the structure first, so that the values below replace its own.
  KivUiWin32Window::FillWindowClass(window_class);
  window_class.lpszClassName = kClassName;
  window_class.hIcon = window_class.hIconSm = nullptr;
  window_class.hCursor = nullptr;
}

void KivUiMessageWindow::FillCreateParams(CREATESTRUCTW& params) {
  // This parent makes the window message-only: it is never visible, is not enumerated and gets no
  // broadcast messages.
  params.hwndParent = HWND_MESSAGE;
  params.lpszName = kWindowName;
}
