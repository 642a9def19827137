#pragma once

#include <cstdint>

#include "base/result.h"
#include "base/text/string_view.h"

// The integer parsers read digits up to the first character that is none or that would overflow the value, and store
// what they have read. Without `stop` that is a success. Strict callers pass one: an early end then gives
// BAS_E_INVALIDARG and its position, a whole number null. The empty text is 0; there is no '+' and no blank.

// Decimal, or hexadecimal after "0x". Radix 16 also skips that prefix.
inline constexpr uint32_t kAutomaticRadix = 0;

// Hexadecimal digits are a bit pattern: "0xFFFFFFFF" is -1.
KivBasResult KivBasParseInt32(KivBasStringView text, int32_t& out, const wchar_t** stop = nullptr);
KivBasResult KivBasParseInt64(KivBasStringView text, int64_t& out, uint32_t radix = kAutomaticRadix,
                              const wchar_t** stop = nullptr);

// A leading '-' gives BAS_E_INVALIDARG and leaves `out` alone.
KivBasResult KivBasParseUInt32(KivBasStringView text, uint32_t& out, uint32_t radix = kAutomaticRadix,
                               const wchar_t** stop = nullptr);
KivBasResult KivBasParseUInt64(KivBasStringView text, uint64_t& out, uint32_t radix = kAutomaticRadix,
                               const wchar_t** stop = nullptr);
// Decimal only.
KivBasResult KivBasParseUInt64A(KivBasStringViewA text, uint64_t& out, const char** stop = nullptr);
// Stores the low 16 bits of what KivBasParseUInt32 reads.
KivBasResult KivBasParseUInt16(KivBasStringView text, uint16_t& out);

// Takes '.' and ',' as the decimal mark and ignores what follows the number. An infinite value is stored and gives
// BAS_W_INFINITE.
KivBasResult KivBasParseDouble(KivBasStringView text, double& out);
KivBasResult KivBasCheckFiniteDouble(double value);

// 0 to 35 for the digits and the letters of either case; above every radix for any other character.
constexpr uint32_t KivBasDigitValue(wchar_t character) {
  if (character >= L'0' && character <= L'9') return character - L'0';
  if (character >= L'a' && character <= L'z') return character - L'a' + 10;
  if (character >= L'A' && character <= L'Z') return character - L'A' + 10;
  return UINT32_MAX;
}
