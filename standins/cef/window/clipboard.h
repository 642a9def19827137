#pragma once

#include <string>

#include "support/win32.h"

// Empty when the clipboard holds no text, or is busy.
std::wstring ReadClipboard(HWND owner);
void WriteClipboard(HWND owner, const std::wstring& text);
