#include "base/text/text_compare.h"

#include "base/text/string.h"
#include "base/text/text_case.h"

namespace {

template <typename T>
int Order(T a, T b) {
  return (a > b) - (a < b);
}

// 0 when one text begins with the other.
template <typename Char, typename Fold>
int FirstDifference(KivBasBasicStringView<Char> a, KivBasBasicStringView<Char> b, Fold fold) {
  for (size_t i = 0; i < a.Length() && i < b.Length(); ++i) {
    if (a[i] == b[i]) continue;
    if (const int difference = fold(a[i]) - fold(b[i]); difference != 0) return difference;
  }
  return 0;
}

template <typename Char>
int CompareNoCaseAscii(KivBasBasicStringView<Char> a, KivBasBasicStringView<Char> b) {
  const int difference = FirstDifference(a, b, KivBasToUpperAscii<Char>);
  return difference != 0 ? difference : Order(b.Length(), a.Length());
}

}  // namespace

int KivBasCompareText(KivBasStringView a, KivBasStringView b, KivBasCase letter_case) {
  const int difference = FirstDifference(
      a, b, [letter_case](wchar_t ch) { return letter_case == KivBasCase::kSensitive ? ch : KivBasToUpper(ch); });
  return difference != 0 ? Order(difference, 0) : Order(a.Length(), b.Length());
}

int KivBasCompareTextNoCaseAscii(KivBasStringView a, KivBasStringView b) { return CompareNoCaseAscii(a, b); }
int KivBasCompareTextNoCaseAsciiA(KivBasStringViewA a, KivBasStringViewA b) { return CompareNoCaseAscii(a, b); }

int KivBasString::CompareNoCase(KivBasStringView text) const { return KivBasCompareTextNoCaseAscii(View(), text); }
