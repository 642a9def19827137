#include "base/text/text_case.h"

#include "base/native/counted_string.h"
#include "base/text/string.h"

namespace {

constexpr size_t kMaxCapacity = 0xFFFE;

KivBasResult Convert(decltype(RtlUpcaseUnicodeString)* convert, wchar_t* destination, size_t capacity,
                     KivBasStringView text, size_t* length) {
  UNICODE_STRING source;
  KIV_TRY(BasCountedStringOf(text, source));
  if (capacity > kMaxCapacity) return BAS_E_BAD_LENGTH;
  if (capacity == 0) return BAS_E_INVALIDARG;
  if (text.Length() >= capacity) return BAS_E_BUFFER_TOO_SMALL;

  UNICODE_STRING target = BasCountedStringOver(destination, capacity - 1);
  KIV_TRY(NtResult(convert(&target, &source, FALSE)));
  destination[text.Length()] = 0;
  if (length) *length = text.Length();
  return BAS_OK;
}

}  // namespace

void KivBasTextToLowerAscii(wchar_t* text, size_t count) {
  for (const wchar_t ch : KivBasStringView(text, count)) *text++ = KivBasToLowerAscii(ch);
}

wchar_t KivBasToUpper(wchar_t ch) { return ch <= L'z' ? KivBasToUpperAscii(ch) : RtlUpcaseUnicodeChar(ch); }

KivBasResult KivBasTextToLower(wchar_t* destination, size_t capacity, KivBasStringView text, size_t* length) {
  return Convert(RtlDowncaseUnicodeString, destination, capacity, text, length);
}

KivBasResult KivBasTextToUpper(wchar_t* destination, size_t capacity, KivBasStringView text, size_t* length) {
  return Convert(RtlUpcaseUnicodeString, destination, capacity, text, length);
}

KivBasResult KivBasString::ToLowerInPlace() { return KivBasTextToLower(Data(), Length() + 1, View()); }
KivBasResult KivBasString::ToUpperInPlace() { return KivBasTextToUpper(Data(), Length() + 1, View()); }
