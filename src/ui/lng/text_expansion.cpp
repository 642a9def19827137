#include "ui/lng/text_expansion.h"

#include "base/format/number_parser.h"
#include "ui/lng/name_matcher.h"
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

struct Parameter {
  KivBasStringView name;
  KivBasStringView value;
};

// A pair counts where its name, before the '=', holds two '%'.
bool ParseParameter(KivBasStringView pair, Parameter& parameter) {
  KivBasStringView name;
  if (Failed(TakeUpTo(L'=', pair, name)) || name.FindChar(L'%') == name.FindLastChar(L'%')) return false;
  parameter = {name.Trimmed(), pair};
  return true;
}

// Calls `replace(start, length, parameter)` for each name to replace in the body, left to right, that of the earlier
// pair where two begin at one place; a name that overlaps one before it stays.
template <typename Replace>
void ForEachReplacement(const KivBasVector<uint32_t>& lengths, const KivBasVector<uint32_t>& tags, Replace replace) {
  for (size_t at = 0; at < lengths.Size();) {
    if (lengths[at] == KivUiNameMatcher::kNone) {
      ++at;
      continue;
    }
    replace(at, lengths[at], tags[at] - 1);
    at += lengths[at];
  }
}

// Each name is looked for in one pass over the body, where the body has it: a value put in is never searched again,
// so neither a name in a value nor a hundred thousand pairs make the work grow with more than the text.
KivBasResult FillParameters(KivBasStringView body, const KivBasVector<Parameter>& parameters, size_t limit,
                            KivBasString& filled) {
  KivUiNameMatcher matcher;
  uint64_t names_length = 0;
  for (const Parameter& parameter : parameters) names_length += parameter.name.Length();
  KIV_TRY(matcher.Reserve(names_length));
  for (uint32_t index = 0; index < parameters.Size(); ++index) KIV_TRY(matcher.Add(parameters[index].name, index + 1));
  KIV_TRY(matcher.Finish());
  KivBasVector<uint32_t> lengths, tags;
  KIV_TRY(matcher.FindFirstAtEachStart(body, lengths, tags));

  uint64_t removed = 0, added = 0;
  ForEachReplacement(lengths, tags, [&](size_t, uint32_t length, uint32_t parameter) {
    removed += length;
    added += parameters[parameter].value.Length();
  });
  KIV_TRY(KivUiCheckGrowth(body.Length(), static_cast<size_t>(removed), added, limit));
  KIV_TRY(filled.Reserve(static_cast<size_t>(body.Length() - removed + added + 1)));
  size_t copied = 0;
  KivBasResult appended = BAS_OK;
  ForEachReplacement(lengths, tags, [&](size_t start, uint32_t length, uint32_t parameter) {
    if (Succeeded(appended)) appended = filled.Append(body.Mid(copied, start - copied), parameters[parameter].value);
    copied = start + length;
  });
  KIV_TRY(appended);
  return filled.Append(body.Mid(copied));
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
  KivBasVector<Parameter> parameters;
  KivBasStringView rest = text.Mid(end_of_body + 1);
  for (KivBasStringView pair; Succeeded(TakeUpTo(L'|', rest, pair));) {
    if (Parameter parameter; ParseParameter(pair, parameter)) KIV_TRY(parameters.PushBack(parameter));
  }
  KivBasString body;
  if (parameters.IsEmpty()) {
    KIV_TRY(text.Substr(0, end_of_body, body));
  } else {
    KIV_TRY(FillParameters(text.View().Left(end_of_body), parameters, limit, body));
  }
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
