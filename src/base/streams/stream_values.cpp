#include "base/streams/stream_values.h"

namespace {

// The most units whose bytes, with a NUL, can still be counted in 32 bits.
constexpr uint32_t kMaxStringLength = UINT32_MAX / sizeof(wchar_t) - 1;

KivBasResult WriteCounted(KivBasStream& stream, uint32_t count, KivBasByteView bytes) {
  KIV_TRY(KivBasStreamWriteU64From32(stream, count));
  return bytes.IsEmpty() ? BAS_OK : stream.Write(bytes.Data(), bytes.Size());
}

}  // namespace

KivBasResult KivBasStreamWriteU64(KivBasStream& stream, uint64_t value) {
  return KivBasStreamWriteValue(stream, value);
}

KivBasResult KivBasStreamWriteU64From32(KivBasStream& stream, uint32_t value) {
  return KivBasStreamWriteU64(stream, value);
}

KivBasResult KivBasStreamReadI64(KivBasStream& stream, int64_t& value) { return KivBasStreamReadValue(stream, value); }

KivBasResult KivBasStreamReadU64To32(KivBasStream& stream, uint32_t& value) {
  uint64_t wide = 0;
  KIV_TRY(KivBasStreamReadValue(stream, wide));
  if (wide > UINT32_MAX) return BAS_E_VALUE_TOO_LARGE;
  value = static_cast<uint32_t>(wide);
  return BAS_OK;
}

KivBasResult KivBasStreamWriteBool(KivBasStream& stream, bool value) {
  return KivBasStreamWriteValue(stream, static_cast<uint8_t>(value));
}

KivBasResult KivBasStreamReadBool(KivBasStream& stream, bool& value) {
  uint8_t byte = 0;
  KIV_TRY(KivBasStreamReadValue(stream, byte));
  if (byte > 1) return BAS_E_CRC;
  value = byte == 1;
  return BAS_OK;
}

KivBasResult KivBasStreamWriteBlob(KivBasStream& stream, KivBasByteView bytes) {
  return WriteCounted(stream, bytes.Size(), bytes);
}

KivBasResult KivBasStreamReadBlob(KivBasStream& stream, KivBasByteBlock& bytes) {
  uint32_t size = 0;
  KIV_TRY(KivBasStreamReadU64To32(stream, size));
  KivBasByteBlock read;
  KIV_TRY(read.Resize(size));
  if (size > 0) KIV_TRY(stream.Read(read.Data(), size));
  bytes = std::move(read);
  return BAS_OK;
}

KivBasResult KivBasStreamWriteString(KivBasStream& stream, KivBasStringView text) {
  return WriteCounted(stream, text.Length(), KivBasBytesOf(text));
}

KivBasResult KivBasStreamReadString(KivBasStream& stream, KivBasString& text) {
  uint32_t length = 0;
  KIV_TRY(KivBasStreamReadU64To32(stream, length));
  if (length > kMaxStringLength) return BAS_E_VALUE_TOO_LARGE;
  KivBasString read;
  KIV_TRY(read.SetLength(length));
  if (length > 0) KIV_TRY(stream.Read(read.Data(), length * sizeof(wchar_t)));
  text = std::move(read);
  return BAS_OK;
}
