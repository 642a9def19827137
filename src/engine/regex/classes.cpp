#include "engine/regex/classes.h"

#include "base/text/text_case.h"

namespace {

struct NamedClass {
  KivBasStringView name;
  KivBasStringView ranges;
  wchar_t escape = 0;
};

constexpr NamedClass kNamedClasses[] = {
    {L"alnum", L"09AZaz"},
    {L"alpha", L"AZaz"},
    {L"blank", L"\t\t\v\v  "},
    {L"cntrl", {L"\0\x1F", 2}},
    {L"digit", L"09", L'd'},
    {L"lower", L"az", L'l'},
    {L"space", L"\n\n\r\r\t\t\v\v  ", L's'},
    {L"upper", L"AZ", L'u'},
    {L"word", L"AZaz__09", L'w'},
    {L"xdigit", L"09AFaf"},
};

KivBasResult AddNamedClass(KivSetupRegexScanner& scanner, KivBasWcharVector& ranges) {
  for (const NamedClass& named : kNamedClasses) {
    if (!scanner.Take(named.name)) continue;
    KIV_TRY(scanner.Expect(L":]"));
    return ranges.Append(named.ranges);
  }
  return BAS_E_INVALID_DATA;
}

KivBasStringView ClassEscapeAt(KivBasStringView rest) {
  return rest.Length() > 1 && rest.Front() == L'\\' ? SetupRegexClassOfEscape(rest[1]) : KivBasStringView();
}

KivBasResult TakeMember(KivSetupRegexScanner& scanner, wchar_t& ch) {
  if (scanner.Take(L"\\b")) {
    ch = L'\b';
    return BAS_OK;
  }
  return scanner.Take(L"\\") ? scanner.TakeEscapedChar(ch) : scanner.TakeChar(ch);
}

KivBasResult AddRange(KivSetupRegexScanner& scanner, KivBasWcharVector& ranges) {
  wchar_t low = 0;
  KIV_TRY(TakeMember(scanner, low));
  wchar_t high = low;
  if (!scanner.rest().StartsWith(L"-]") && scanner.Take(L"-")) {
    if (!ClassEscapeAt(scanner.rest()).IsEmpty()) return BAS_E_INVALID_DATA;
    KIV_TRY(TakeMember(scanner, high));
    if (high < low) return BAS_E_INVALID_DATA;
  }
  KIV_TRY(ranges.PushBack(low));
  return ranges.PushBack(high);
}

KivBasResult AddItem(KivSetupRegexScanner& scanner, KivBasWcharVector& ranges) {
  if (scanner.Take(L"[:")) return AddNamedClass(scanner, ranges);
  const KivBasStringView escaped = ClassEscapeAt(scanner.rest());
  if (escaped.IsEmpty()) return AddRange(scanner, ranges);
  scanner.Skip(2);
  return ranges.Append(escaped);
}

bool HoldsExactly(KivBasStringView ranges, wchar_t ch) {
  for (size_t i = 0; i < ranges.Length(); i += 2) {
    if (ranges[i] <= ch && ch <= ranges[i + 1]) return true;
  }
  return false;
}

}  // namespace

KivBasStringView SetupRegexClassOfEscape(wchar_t letter) {
  for (const NamedClass& named : kNamedClasses) {
    if (named.escape != 0 && named.escape == letter) return named.ranges;
  }
  return {};
}

KivBasResult SetupRegexParseClass(KivSetupRegexScanner& scanner, KivBasWcharVector& ranges) {
  do {
    KIV_TRY(AddItem(scanner, ranges));
  } while (!scanner.Take(L"]"));
  return BAS_OK;
}

bool SetupRegexClassHolds(KivBasStringView ranges, wchar_t ch) {
  return HoldsExactly(ranges, KivBasToUpperAscii(ch)) || HoldsExactly(ranges, KivBasToLowerAscii(ch));
}
