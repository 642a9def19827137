#pragma once

#include <cstdint>

#include "base/encoding/encoding.h"
#include "base/format/format_argument.h"
#include "base/format/format_target.h"

// The printf-like formatter behind Format and AppendFormat of the strings and string buffers. It keeps no state.
//
//   %[flags][width][.precision][modifier]conversion     flags " #+-0"; '*' takes a width or precision as an argument
//   d i u o x X   an integer or enumeration; hh, h, l, I, z and I32 narrow it, ll and I64 widen it
//   p             an address or integer in hexadecimal, padded with zeros
//   e E f g G     a double
//   c             one character
//   s ls hs       a text: pointer, view or string, wide or narrow
//   Z wZ          the same for a pointer to an ANSI_STRING or UNICODE_STRING
//
// Any other specification is copied as it stands. An argument that is missing, or of the wrong kind for its
// conversion, gives BAS_E_INVALIDARG.

// Appends to the target. `encoding` is that of the narrow texts among the arguments.
KivBasResult KivBasFormatTo(KivBasFormatTarget target, KivBasStringView format, KivBasFormatArgs args,
                            KivBasEncoding encoding = KivBasEncoding::kAnsi);

// Appends to `out`, into which no argument may point.
KivBasResult KivBasFormatToBuffer(KivBasStringBuffer out, KivBasStringView format, KivBasFormatArgs args,
                                  KivBasEncoding encoding = KivBasEncoding::kAnsi);

KivBasResult BasFormatStringV(KivBasString& out, KivBasStringView format, KivBasFormatArgs args);

// Always ends the text with a NUL, for which `capacity` has room. A text that is cut gives BAS_E_BUFFER_TOO_SMALL;
// `out_count` receives the characters written either way. Only a long narrow argument takes heap memory.
KivBasResult KivBasFormatFixed(wchar_t* buffer, uint32_t capacity, KivBasStringView format, KivBasFormatArgs args,
                               uint32_t* out_count = nullptr, KivBasEncoding encoding = KivBasEncoding::kAnsi);

template <typename... Args>
KivBasResult KivBasFormatFixedCp(KivBasEncoding encoding, wchar_t* buffer, uint32_t capacity, KivBasStringView format,
                                 uint32_t* out_count, const Args&... args) {
  return KivBasFormatFixed(buffer, capacity, format, {args...}, out_count, encoding);
}
