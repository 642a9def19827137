#include "ui/windows/win32/dialog_set.h"

#include <cwchar>

namespace {

constexpr wchar_t kDialogClass[] = L"#32770";

// The set of the dialog that this thread shows, for the hook, which has no other way to find it.
thread_local const std::atomic<bool>* cancelled_here = nullptr;
thread_local HWND cancelled_window = nullptr;

// A dialog answers a cancel once its loop runs, however early it was posted.
void Cancel(HWND window) {
  wchar_t name[std::size(kDialogClass)] = {};
  if (!GetClassNameW(window, name, std::size(name)) || std::wcscmp(name, kDialogClass) != 0) return;
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

BOOL CALLBACK CancelWindow(HWND window, LPARAM) {
  Cancel(window);
  return TRUE;
}

}  // namespace

void KivUiDialogSet::CancelAll() {
  const KivBasCsGuard guard(lock_);
  cancelled_ = true;
  for (const DWORD thread : threads_) EnumThreadWindows(thread, CancelWindow, 0);
}

// A dialog that was not there yet when the set was cancelled hears of it from the first message that it gets.
LRESULT CALLBACK KivUiDialogSet::WatchMessages(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && cancelled_here && *cancelled_here) {
    const HWND window = GetAncestor(reinterpret_cast<const CWPSTRUCT*>(lparam)->hwnd, GA_ROOT);
    if (window && window != cancelled_window) {
      cancelled_window = window;
      Cancel(window);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Under the lock, so that a cancel comes either before, and no dialog shows, or after, when the hook sees it.
bool KivUiDialogSet::Watch::Begin() {
  const KivBasCsGuard guard(set_.lock_);
  if (set_.cancelled_ || Failed(set_.threads_.PushBack(GetCurrentThreadId()))) return false;
  listed_ = true;
  cancelled_here = &set_.cancelled_;
  cancelled_window = nullptr;
  hook_ = SetWindowsHookExW(WH_CALLWNDPROC, WatchMessages, nullptr, GetCurrentThreadId());
  return hook_ != nullptr;
}

KivUiDialogSet::Watch::~Watch() {
  if (hook_) UnhookWindowsHookEx(hook_);
  cancelled_here = nullptr;
  if (!listed_) return;
  const KivBasCsGuard guard(set_.lock_);
  set_.threads_.Erase(set_.threads_.Find(GetCurrentThreadId()));
}
