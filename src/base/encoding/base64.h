#pragma once

#include <cstdint>

#include "base/containers/byte_view.h"
#include "base/containers/vector.h"
#include "base/result.h"
#include "base/text/string.h"

// Base64 in the standard alphabet of RFC 4648, with '=' padding.

// Appends the text, without line breaks.
KivBasResult BasBase64Encode(KivBasByteView bytes, KivBasString& out);
// `capacity` counts the characters only: the buffer needs one more place for the NUL.
KivBasResult BasBase64EncodeToBuffer(KivBasByteView bytes, wchar_t* buffer, uint32_t capacity);

// Blanks, tabs and line breaks are skipped. Any other stray character, misplaced padding and a text that ends inside
// a group give BAS_E_INVALID_DATA and leave `out` as it was.
KivBasResult KivBasBase64Decode(KivBasStringView text, KivBasByteVector& out);
KivBasResult KivBasBase64Decode(KivBasStringViewA text, KivBasByteVector& out);
// `out_size` must allow three bytes for every four characters of the text, white space included.
KivBasResult KivBasBase64DecodeToBuffer(KivBasStringViewA text, uint8_t* out, uint32_t out_size, uint32_t& written);

// The character for the low six bits.
constexpr char BasBase64Digit(uint32_t bits) {
  return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[bits % 64];
}

inline constexpr uint32_t kNotBase64 = UINT32_MAX;

constexpr uint32_t BasBase64Value(uint32_t character) {
  if (character >= 'A' && character <= 'Z') return character - 'A';
  if (character >= 'a' && character <= 'z') return character - 'a' + 26;
  if (character >= '0' && character <= '9') return character - '0' + 52;
  if (character == '+') return 62;
  return character == '/' ? 63 : kNotBase64;
}
