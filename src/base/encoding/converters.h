#pragma once

#include <cstdint>

#include "base/containers/byte_view.h"
#include "base/result.h"

// Converters between the encodings that need no system table. They keep no state and allocate nothing.

// Writes at most `target_size` bytes and no terminator; with a null target it only measures. `out_size` receives the
// bytes written, also when it stops at malformed input (BAS_E_INVALID_DATA) or at a character that does not fit
// (BAS_E_BUFFER_TOO_SMALL).
using BasConverter = KivBasResult(KivBasByteView source, void* target, uint32_t target_size, uint32_t* out_size);

BasConverter BasConvertCopy;
BasConverter BasLatin1ToUtf7, BasLatin1ToUtf8, BasLatin1ToUtf16;
BasConverter BasUtf7ToLatin1, BasUtf7ToUtf8, BasUtf7ToUtf16;
BasConverter BasUtf8ToLatin1, BasUtf8ToUtf7, BasUtf8ToUtf16;
BasConverter BasUtf16ToLatin1, BasUtf16ToUtf7, BasUtf16ToUtf8;

enum class BasCharset : uint32_t { kNone, kLatin1, kUtf7, kUtf8, kUtf16 };

// Null when there is no such converter.
BasConverter* BasConvertTable(BasCharset source, BasCharset target);

// Range forms for callers that fill a buffer piece by piece: they add the bytes to `size`, or move `position` on.
KivBasResult BasUtf16ToUtf8Size(const wchar_t* first, const wchar_t* last, uint32_t& size);
KivBasResult BasUtf16ToUtf8(const wchar_t* first, const wchar_t* last, uint8_t*& position, const uint8_t* end);
KivBasResult BasUtf8ToUtf16Size(const uint8_t* first, const uint8_t* last, uint32_t& size);
KivBasResult BasUtf8ToUtf16(const uint8_t* first, const uint8_t* last, uint8_t*& position, const uint8_t* end);
