#include "ui/lng/text_expansion.h"

#include "base/format/number_parser.h"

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

KivBasResult ApplyParameter(KivBasStringView pair, KivBasString& body) {
  KivBasStringView name;
  if (Failed(TakeUpTo(L'=', pair, name)) || name.FindChar(L'%') == name.FindLastChar(L'%')) return BAS_OK;
  return body.ReplaceAll(name.Trimmed(), pair);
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

KivBasResult KivUiApplyParameters(KivBasString& text) {
  const size_t end_of_body = KivUiFindParameters(text);
  KivBasString body;
  KIV_TRY(text.Substr(0, end_of_body, body));
  KivBasStringView rest = text.Mid(end_of_body + 1);
  for (KivBasStringView pair; Succeeded(TakeUpTo(L'|', rest, pair));) KIV_TRY(ApplyParameter(pair, body));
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
