#include "ui/lng/text_expansion.h"

#include "base/format/number_parser.h"
#include "ui/lng/results.h"

namespace {

constexpr KivBasStringView kPluralStart = L"%PF(";
constexpr wchar_t kFormSeparator = 0x1E;
constexpr uint32_t kDecimal = 10;

// Takes the text up to the separator, and the separator, off the front of `rest`.
KivBasResult TakeUpTo(wchar_t separator, KivBasStringView& rest, KivBasStringView& taken) {
  const size_t at = rest.FindChar(separator);
  if (at == kKivBasNotFound) return BAS_E_INVALIDARG;
  taken = rest.Left(at);
  rest = rest.Mid(at + 1);
  return BAS_OK;
}

uint64_t CountOf(KivBasStringView find, KivBasStringView text) {
  uint64_t count = 0;
  for (size_t at = text.Find(find); at != kKivBasNotFound; at = text.Find(find, at + find.Length())) ++count;
  return count;
}

// A million names in the text, each replaced by a long value, would come to far more than the text itself.
KivBasResult ApplyParameter(KivBasStringView pair, KivBasString& body, size_t limit) {
  KivBasStringView name;
  if (Failed(TakeUpTo(L'=', pair, name)) || name.FindChar(L'%') == name.FindLastChar(L'%')) return BAS_OK;
  name = name.Trimmed();
  if (pair.Length() > name.Length()) {
    const uint64_t count = CountOf(name, body);
    KIV_TRY(KivUiCheckGrowth(body.Length(), 0, count * (pair.Length() - name.Length()), limit));
  }
  return body.ReplaceAll(name, pair);
}

// `rest` begins after "%PF(".
KivBasResult ExpandPlural(const KivUiPluralRule& rule, std::span<const uint32_t> numbers, KivBasStringView& rest,
                          KivBasString& out) {
  KivBasStringView part;
  KIV_TRY(TakeUpTo(L';', rest, part));
  uint32_t which = 0;
  const wchar_t* stop = nullptr;
  KIV_TRY(KivBasParseUInt32(part, which, kDecimal, &stop));
  if (which < 1 || which > numbers.size()) return BAS_E_INVALIDARG;

  KIV_TRY(TakeUpTo(kFormSeparator, rest, part));
  KIV_TRY(out.Append(part));
  KivBasVector<KivBasStringView> forms;
  while (forms.Size() < rule.form_count) {
    KIV_TRY(TakeUpTo(kFormSeparator, rest, part));
    KIV_TRY(forms.PushBack(part));
  }
  KIV_TRY(TakeUpTo(L')', rest, part));

  uint32_t index = 0;
  KIV_TRY(KivUiPluralExpr::SelectForm(rule, numbers[which - 1], index));
  return out.Append(forms[index]);
}

}  // namespace

size_t KivUiFindParameters(KivBasStringView text) {
  size_t bar = text.FindChar(L'|');
  while (bar != kKivBasNotFound && text.Mid(bar).StartsWith(L"||")) bar = text.FindChar(L'|', bar + 2);
  return bar == kKivBasNotFound ? text.Length() : bar;
}

KivBasResult KivUiCheckGrowth(size_t length, size_t removed, uint64_t added, size_t limit) {
  return uint64_t{length} - removed + added > limit ? LNG_E_TEXT_TOO_LONG : BAS_OK;
}

KivBasResult KivUiApplyParameters(KivBasString& text, size_t limit) {
  const size_t end_of_body = KivUiFindParameters(text);
  KivBasString body;
  KIV_TRY(text.Substr(0, end_of_body, body));
  KivBasStringView rest = text.Mid(end_of_body + 1);
  for (KivBasStringView pair; Succeeded(TakeUpTo(L'|', rest, pair));) KIV_TRY(ApplyParameter(pair, body, limit));
  KIV_TRY(body.ReplaceAll(L"||", L"|"));
  text.Swap(body);
  return BAS_OK;
}

KivBasResult KivUiExpandPlurals(const KivUiPluralRule& rule, KivBasStringView text, std::span<const uint32_t> numbers,
                                KivBasString& out) {
  KivBasString expanded;
  for (size_t start; (start = text.Find(kPluralStart)) != kKivBasNotFound;) {
    KIV_TRY(expanded.Append(text.Left(start)));
    text = text.Mid(start + kPluralStart.Length());
    KIV_TRY(ExpandPlural(rule, numbers, text, expanded));
  }
  KIV_TRY(expanded.Append(text));
  out.Swap(expanded);
  return BAS_OK;
}
