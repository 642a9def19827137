#include "engine/regex/scanner.h"

#include "base/format/number_parser.h"

namespace {

constexpr KivBasStringView kEscapeLetters = L"aefnrtv";
constexpr KivBasStringView kEscapedChars = L"\a\x1B\f\n\r\t\v";
constexpr uint32_t kControlMask = 31;
constexpr size_t kHexDigits = 2;
constexpr size_t kOctalDigits = 3;

}  // namespace

bool KivSetupRegexScanner::Take(KivBasStringView text) {
  if (!rest_.StartsWith(text)) return false;
  Skip(text.Length());
  return true;
}

KivBasResult KivSetupRegexScanner::TakeChar(wchar_t& ch) {
  if (AtEnd()) return BAS_E_INVALID_DATA;
  ch = rest_.Front();
  Skip(1);
  return BAS_OK;
}

size_t KivSetupRegexScanner::TakeDigits(uint32_t radix, size_t most, uint32_t& value) {
  size_t count = 0;
  for (value = 0; count < most && !AtEnd() && KivBasDigitValue(rest_.Front()) < radix; ++count) {
    value = value * radix + KivBasDigitValue(rest_.Front());
    Skip(1);
  }
  return count;
}

KivBasResult KivSetupRegexScanner::TakeNumber(uint32_t& value) {
  const KivBasStringView digits = rest_.Left(rest_.Length() - rest_.TrimmedLeft(L"0123456789").Length());
  if (digits.IsEmpty()) return BAS_OK;
  Skip(digits.Length());
  const wchar_t* stop = nullptr;
  return Failed(KivBasParseUInt32(digits, value, 10, &stop)) ? BAS_E_INVALID_DATA : BAS_OK;
}

KivBasResult KivSetupRegexScanner::TakeEscapedChar(wchar_t& ch) {
  KIV_TRY(TakeChar(ch));
  uint32_t code = ch;
  if (const size_t index = kEscapeLetters.FindChar(ch); index != kKivBasNotFound) code = kEscapedChars[index];
  if (ch == L'c') KIV_TRY(TakeControlCode(code));
  if (ch == L'x') KIV_TRY(TakeHexCode(code));
  if (ch == L'0') KIV_TRY(TakeOctalCode(code));
  ch = static_cast<wchar_t>(code);
  return BAS_OK;
}

KivBasResult KivSetupRegexScanner::TakeControlCode(uint32_t& code) {
  wchar_t letter = 0;
  KIV_TRY(TakeChar(letter));
  code = letter & kControlMask;
  return letter > kControlMask ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult KivSetupRegexScanner::TakeHexCode(uint32_t& code) {
  if (Take(L"{")) return TakeDigits(16, kKivBasToEnd, code) != 0 ? Expect(L"}") : BAS_E_INVALID_DATA;
  return TakeDigits(16, kHexDigits, code) == kHexDigits ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult KivSetupRegexScanner::TakeOctalCode(uint32_t& code) {
  const size_t count = TakeDigits(8, kOctalDigits, code);
  return count == 0 || count == kOctalDigits ? BAS_OK : BAS_E_INVALID_DATA;
}
