// Waits for the message box "Error", prints its text and closes it.

#include <cstdio>

#include "base/native/windows.h"

int wmain() {
  HWND box = nullptr;
  while (!(box = FindWindowW(L"#32770", L"Error")) || !IsWindowVisible(box)) Sleep(20);
  constexpr int kTextControl = 0xFFFF;
  wchar_t text[500] = {};
  SendMessageW(GetDlgItem(box, kTextControl), WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text));
  printf("%ls", text);
  return PostMessageW(box, WM_CLOSE, 0, 0) ? 0 : 1;
}
