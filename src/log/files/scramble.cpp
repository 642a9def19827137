#include "log/files/scramble.h"

#include "base/encoding/base64.h"
#include "base/encoding/converters.h"
#include "base/random.h"
#include "base/xor_buffers.h"
#include "settings.h"

namespace {

constexpr wchar_t kFormLetter = L'a';
constexpr uint8_t kMarker = 'a';
constexpr size_t kKeyCount = 16;
constexpr size_t kKeySize = sizeof kSettingLogScrambleKeys / kKeyCount;
static_assert(kKeySize * kKeyCount == sizeof kSettingLogScrambleKeys, "sixteen keys of one length are needed");

}  // namespace

KivBasResult LogScrambleText(const KivBasString& text, KivBasString& out) {
  const uint8_t selector = BasRandomByte() % kKeyCount;
  KIV_TRY(out.PushBack(kFormLetter));

  KivBasByteVector payload;
  KIV_TRY(payload.PushBack(selector));
  KIV_TRY(LogUtf8Bytes(text, payload));
  BasXorWithKey(payload.Data() + 1, payload.Size() - 1, kSettingLogScrambleKeys + selector * kKeySize, kKeySize);
  return BasBase64Encode(payload, out);
}

KivBasResult LogUtf8Bytes(KivBasStringView text, KivBasByteVector& bytes) {
  constexpr size_t kMostBytesPerUnit = 3;
  KIV_TRY(bytes.PushBack(kMarker));
  const size_t start = bytes.Size();
  KIV_TRY(bytes.Resize(KivBasSaturatingAdd(start, text.Length() * kMostBytesPerUnit)));

  uint8_t* position = bytes.Data() + start;
  const KivBasResult result = BasUtf16ToUtf8(text.begin(), text.end(), position, bytes.end());
  bytes.Truncate(position - bytes.Data());
  return result;
}
