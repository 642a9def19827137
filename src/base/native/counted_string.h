#pragma once

// Between views and the native API's counted strings. Neither owns its text.

#include "base/native/ntdll.h"
#include "base/text/string_view.h"

// Lengths are 16-bit counts of bytes.
inline constexpr size_t kBasCountedStringCapacity = 0xFFFF / sizeof(wchar_t);

inline KivBasStringView BasViewOf(const UNICODE_STRING& string) {
  return {string.Buffer, string.Length / sizeof(wchar_t)};
}

// For the system to read. A text that is too long gives BAS_E_BAD_LENGTH and is never cut.
inline KivBasResult BasCountedStringOf(KivBasStringView text, UNICODE_STRING& string) {
  if (text.Length() > kBasCountedStringCapacity) return BAS_E_BAD_LENGTH;
  const auto size = static_cast<USHORT>(text.Length() * sizeof(wchar_t));
  string = {size, size, const_cast<wchar_t*>(text.Data())};
  return BAS_OK;
}

// For the system to write into. Of a larger area only as much is offered as a counted string can describe.
inline UNICODE_STRING BasCountedStringOver(wchar_t* area, size_t capacity) {
  const size_t offered = capacity < kBasCountedStringCapacity ? capacity : kBasCountedStringCapacity;
  return {0, static_cast<USHORT>(offered * sizeof(wchar_t)), area};
}
