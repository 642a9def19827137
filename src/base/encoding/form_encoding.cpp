#include "base/encoding/form_encoding.h"

#include "base/format/number_parser.h"

namespace {

constexpr uint32_t kLettersAndDigits = 36;

KivBasResult AppendEscaped(uint8_t byte, KivBasByteVector& out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  KIV_TRY(out.PushBack('%'));
  KIV_TRY(out.PushBack(kDigits[byte / 16]));
  return out.PushBack(kDigits[byte % 16]);
}

}  // namespace

KivBasResult KivBasFormEncode(KivBasStringViewA bytes, KivBasByteVector& out) {
  uint8_t previous = 0;
  for (const uint8_t byte : bytes) {
    if (byte == '\n' && previous != '\r') KIV_TRY(AppendEscaped('\r', out));
    if (byte == ' ') {
      KIV_TRY(out.PushBack('+'));
    } else {
      KIV_TRY(KivBasDigitValue(byte) < kLettersAndDigits ? out.PushBack(byte) : AppendEscaped(byte, out));
    }
    previous = byte;
  }
  return BAS_OK;
}

KivBasResult KivBasFormAppendField(KivBasStringViewA name, KivBasStringViewA value, KivBasByteVector& out) {
  if (!out.IsEmpty()) KIV_TRY(out.PushBack('&'));
  KIV_TRY(KivBasFormEncode(name, out));
  KIV_TRY(out.PushBack('='));
  return KivBasFormEncode(value, out);
}
