#include "base/encoding/base64.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kGroupBytes = 3;
constexpr uint32_t kGroupDigits = 4;
constexpr uint32_t kDigitBits = 6;
constexpr char kPadding = '=';

uint64_t EncodedLength(uint32_t size) { return (uint64_t{size} + kGroupBytes - 1) / kGroupBytes * kGroupDigits; }
uint32_t MaxDecodedSize(uint32_t length) { return (uint64_t{length} + kGroupDigits - 1) / kGroupDigits * kGroupBytes; }

bool IsWhiteSpace(uint32_t character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

template <typename View>
KivBasResult DecodeToBuffer(View text, uint8_t* out, uint32_t& written) {
  uint32_t bits = 0;
  uint32_t digits = 0;
  uint32_t padding = 0;
  written = 0;
  for (const auto character : text) {
    if (IsWhiteSpace(character)) continue;
    if (character == kPadding) {
      if (digits < 2 || digits + ++padding > kGroupDigits) return BAS_E_INVALID_DATA;
      continue;
    }
    const uint32_t value = BasBase64Value(character);
    if (value == kNotBase64 || padding != 0) return BAS_E_INVALID_DATA;
    bits = bits << kDigitBits | value;
    // Each digit of a group but the first completes one byte.
    if (++digits > 1) out[written++] = static_cast<uint8_t>(bits >> (digits * kDigitBits % 8));
    digits %= kGroupDigits;
  }
  return (digits + padding) % kGroupDigits == 0 ? BAS_OK : BAS_E_INVALID_DATA;
}

template <typename View>
KivBasResult Decode(View text, KivBasByteVector& out) {
  KivBasByteVector bytes;
  KIV_TRY(bytes.Resize(MaxDecodedSize(text.Length())));
  uint32_t written;
  KIV_TRY(DecodeToBuffer(text, bytes.Data(), written));
  bytes.Truncate(written);
  out = std::move(bytes);
  return BAS_OK;
}

}  // namespace

KivBasResult BasBase64Encode(KivBasByteView bytes, KivBasString& out) {
  const uint32_t start = out.Length();
  const uint64_t length = start + EncodedLength(bytes.Size());
  if (length > INT32_MAX) return BAS_E_OUTOFMEMORY;
  KIV_TRY(out.SetLength(static_cast<uint32_t>(length)));
  return BasBase64EncodeToBuffer(bytes, out.Data() + start, out.Length() - start);
}

KivBasResult BasBase64EncodeToBuffer(KivBasByteView bytes, wchar_t* buffer, uint32_t capacity) {
  if (capacity < EncodedLength(bytes.Size())) return BAS_E_BUFFER_TOO_SMALL;
  for (uint32_t offset = 0; offset < bytes.Size(); offset += kGroupBytes) {
    const uint32_t count = std::min(kGroupBytes, bytes.Size() - offset);
    uint32_t bits = 0;
    for (uint32_t index = 0; index < kGroupBytes; ++index)
      bits = bits << 8 | (index < count ? bytes[offset + index] : 0);
    for (uint32_t index = 0; index < kGroupDigits; ++index) {
      *buffer++ = index <= count ? BasBase64Digit(bits >> (kGroupDigits - 1 - index) * kDigitBits) : kPadding;
    }
  }
  *buffer = 0;
  return BAS_OK;
}

KivBasResult KivBasBase64Decode(KivBasStringView text, KivBasByteVector& out) { return Decode(text, out); }
KivBasResult KivBasBase64Decode(KivBasStringViewA text, KivBasByteVector& out) { return Decode(text, out); }

KivBasResult KivBasBase64DecodeToBuffer(KivBasStringViewA text, uint8_t* out, uint32_t out_size, uint32_t& written) {
  if (out_size < MaxDecodedSize(text.Length())) return BAS_E_BUFFER_TOO_SMALL;
  return DecodeToBuffer(text, out, written);
}
