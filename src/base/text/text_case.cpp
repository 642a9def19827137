#include "base/text/text_case.h"

#include "base/native/ntdll.h"
#include "base/text/string.h"

extern "C" {
NTSYSAPI WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR ch);
NTSYSAPI NTSTATUS NTAPI RtlUpcaseUnicodeString(UNICODE_STRING* target, const UNICODE_STRING* source, BOOLEAN allocate);
NTSYSAPI NTSTATUS NTAPI RtlDowncaseUnicodeString(UNICODE_STRING* target, const UNICODE_STRING* source,
                                                 BOOLEAN allocate);
}

namespace {

constexpr size_t kMaxLength = UINT16_MAX / sizeof(wchar_t);
constexpr size_t kMaxCapacity = 0xFFFE;

KivBasResult Convert(decltype(RtlUpcaseUnicodeString)* convert, wchar_t* destination, size_t capacity,
                     KivBasStringView text, size_t* length) {
  if (text.Length() > kMaxLength || capacity > kMaxCapacity) return BAS_E_BAD_LENGTH;
  if (capacity == 0) return BAS_E_INVALIDARG;
  if (text.Length() >= capacity) return BAS_E_BUFFER_TOO_SMALL;

  const auto bytes = static_cast<USHORT>(text.Length() * sizeof(wchar_t));
  const UNICODE_STRING source{bytes, bytes, const_cast<wchar_t*>(text.Data())};
  UNICODE_STRING target{0, bytes, destination};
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
