#include "window/clipboard.h"

#include <cwchar>

std::wstring ReadClipboard(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  HANDLE memory = GetClipboardData(CF_UNICODETEXT);
  if (const auto* data = memory ? static_cast<const wchar_t*>(GlobalLock(memory)) : nullptr) {
    text.assign(data, wcsnlen(data, GlobalSize(memory) / sizeof(wchar_t)));
    GlobalUnlock(memory);
  }
  CloseClipboard();
  return text;
}

void WriteClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (auto* data = memory ? static_cast<wchar_t*>(GlobalLock(memory)) : nullptr) {
    std::wmemcpy(data, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}
