#pragma once

// The little-endian forms in which values travel between processes. A stream that ends inside a value gives
// BAS_E_END_OF_DATA, and a failed read leaves its out argument as it was.

#include <type_traits>

#include "base/containers/byte_view.h"
#include "base/streams/stream.h"
#include "base/text/string.h"

// A number or an enumeration in its own width. A bool has its own form below.
template <typename T>
concept KivBasStreamValue = (std::is_integral_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>;

template <KivBasStreamValue T>
KivBasResult KivBasStreamWriteValue(KivBasStream& stream, T value) {
  return stream.Write(&value, sizeof value);
}

template <KivBasStreamValue T>
KivBasResult KivBasStreamReadValue(KivBasStream& stream, T& value) {
  T read{};
  KIV_TRY(stream.Read(&read, sizeof read));
  value = read;
  return BAS_OK;
}

// Eight bytes each. A number that needs more than 32 bits gives BAS_E_VALUE_TOO_LARGE where 32 are asked for.
KivBasResult KivBasStreamWriteU64(KivBasStream& stream, uint64_t value);
KivBasResult KivBasStreamWriteU64From32(KivBasStream& stream, uint32_t value);
KivBasResult KivBasStreamReadI64(KivBasStream& stream, int64_t& value);
KivBasResult KivBasStreamReadU64To32(KivBasStream& stream, uint32_t& value);

// One byte. Any but 0 and 1 gives BAS_E_CRC.
KivBasResult KivBasStreamWriteBool(KivBasStream& stream, bool value);
KivBasResult KivBasStreamReadBool(KivBasStream& stream, bool& value);

// A count in eight bytes, then the bytes or the UTF-16 units, with no NUL.
using KivBasByteBlock = KivBasByteVector;
KivBasResult KivBasStreamWriteBlob(KivBasStream& stream, KivBasByteView bytes);
KivBasResult KivBasStreamReadBlob(KivBasStream& stream, KivBasByteBlock& bytes);
KivBasResult KivBasStreamWriteString(KivBasStream& stream, KivBasStringView text);
KivBasResult KivBasStreamReadString(KivBasStream& stream, KivBasString& text);
