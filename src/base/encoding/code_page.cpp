#include "base/encoding/code_page.h"

#include <algorithm>

#include "base/encoding/converters.h"
#include "base/native/windows.h"

namespace {

// Both directions below write no NUL, only measure when the target is null, and count in the target's characters.
// The system is handed the whole text at once, so that no character is ever cut in two.

int ToSystemCount(uint32_t count) { return static_cast<int>(std::min<uint32_t>(count, INT32_MAX)); }

KivBasResult SystemToWide(UINT code_page, KivBasStringViewA text, wchar_t* target, uint32_t room, uint32_t& count) {
  count = 0;
  if (text.IsEmpty()) return BAS_OK;
  if (target != nullptr && room == 0) return BAS_E_BUFFER_TOO_SMALL;
  count = MultiByteToWideChar(code_page, 0, text.Data(), ToSystemCount(text.Length()), target, ToSystemCount(room));
  return count != 0 ? BAS_OK : KivBasLastError();
}

KivBasResult SystemFromWide(UINT code_page, KivBasStringView text, char* target, uint32_t room, uint32_t& count) {
  count = 0;
  if (text.IsEmpty()) return BAS_OK;
  if (target != nullptr && room == 0) return BAS_E_BUFFER_TOO_SMALL;
  count = WideCharToMultiByte(code_page, 0, text.Data(), ToSystemCount(text.Length()), target, ToSystemCount(room),
                              nullptr, nullptr);
  return count != 0 ? BAS_OK : KivBasLastError();
}

BasCharset CharsetOf(KivBasEncoding encoding) {
  switch (encoding) {
    case KivBasEncoding::kAnsiOrLatin1:
      return BasCharset::kLatin1;
    case KivBasEncoding::kUtf7:
      return BasCharset::kUtf7;
    case KivBasEncoding::kUtf8:
      return BasCharset::kUtf8;
    case KivBasEncoding::kUtf16:
      return BasCharset::kUtf16;
    default:
      return BasCharset::kNone;
  }
}

KivBasResult Convert(KivBasEncoding encoding, KivBasStringViewA text, wchar_t* target, uint32_t room, uint32_t& count) {
  if (encoding <= KivBasEncoding::kOem) {
    return SystemToWide(encoding == KivBasEncoding::kOem ? CP_OEMCP : CP_ACP, text, target, room, count);
  }
  BasConverter* const convert = BasConvertTable(CharsetOf(encoding), BasCharset::kUtf16);
  if (convert == nullptr) return BAS_E_NOT_AVAILABLE;
  if (encoding == KivBasEncoding::kUtf16 && text.Length() % sizeof(wchar_t) != 0) return BAS_E_INVALID_DATA;
  const KivBasResult result = convert(KivBasBytesOf(text), target, ToSystemCount(room) * sizeof(wchar_t), &count);
  count /= sizeof(wchar_t);
  return result;
}

KivBasResult Convert(KivBasEncoding encoding, KivBasStringView text, char* target, uint32_t room, uint32_t& count) {
  if (encoding == KivBasEncoding::kAnsi || encoding == KivBasEncoding::kOem) {
    return SystemFromWide(encoding == KivBasEncoding::kOem ? CP_OEMCP : CP_ACP, text, target, room, count);
  }
  BasConverter* const convert = BasConvertTable(BasCharset::kUtf16, CharsetOf(encoding));
  if (convert == nullptr) return BAS_E_NOT_AVAILABLE;
  return convert(KivBasBytesOf(text), target, room, &count);
}

template <typename View, typename Char>
KivBasResult ConvertAndTerminate(KivBasEncoding encoding, View text, Char* target, uint32_t capacity, uint32_t& count) {
  if (encoding > KivBasEncoding::kUtf16) return BAS_E_NOT_AVAILABLE;
  if (capacity == 0) return BAS_E_BUFFER_TOO_SMALL;
  count = 0;
  const KivBasResult result = Convert(encoding, text, target, capacity - 1, count);
  target[result == BAS_E_BUFFER_TOO_SMALL ? 0 : count] = 0;
  return result;
}

}  // namespace

KivBasResult BasMbToWideSize(KivBasEncoding encoding, KivBasStringViewA text, uint32_t& out_count) {
  return Convert(encoding, text, nullptr, 0, out_count);
}

KivBasResult BasMbToWide(KivBasEncoding encoding, KivBasStringViewA text, wchar_t* target, uint32_t capacity,
                         uint32_t* out_count) {
  uint32_t count = 0;
  const KivBasResult result = ConvertAndTerminate(encoding, text, target, capacity, count);
  if (out_count == nullptr) return result;
  if (result == BAS_E_BUFFER_TOO_SMALL) {
    KIV_TRY(BasMbToWideSize(encoding, text, count));
    ++count;
  }
  *out_count = count;
  return result;
}

KivBasResult BasWideToMbSize(KivBasEncoding encoding, KivBasStringView text, uint32_t& out_size) {
  return Convert(encoding, text, nullptr, 0, out_size);
}

KivBasResult BasWideToMb(KivBasEncoding encoding, KivBasStringView text, char* target, uint32_t capacity) {
  uint32_t count;
  return ConvertAndTerminate(encoding, text, target, capacity, count);
}
