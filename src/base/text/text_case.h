#pragma once

#include "base/text/string_view.h"

template <typename Char>
constexpr Char KivBasToUpperAscii(Char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<Char>(ch - 'a' + 'A') : ch;
}

template <typename Char>
constexpr Char KivBasToLowerAscii(Char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<Char>(ch - 'A' + 'a') : ch;
}

void KivBasTextToLowerAscii(wchar_t* text, size_t count = kKivBasToEnd);

// These use the system's Unicode tables, which map one character to one.
wchar_t KivBasToUpper(wchar_t ch);

// `capacity` counts the place of the NUL, and the destination may be the text itself. More than the system converts at
// once, 32767 characters, is BAS_E_BAD_LENGTH.
KivBasResult KivBasTextToLower(wchar_t* destination, size_t capacity, KivBasStringView text, size_t* length = nullptr);
KivBasResult KivBasTextToUpper(wchar_t* destination, size_t capacity, KivBasStringView text, size_t* length = nullptr);
