#include "base/format/directive.h"

#include <string_view>

namespace {

struct ModifierName {
  std::wstring_view text;
  KivBasLengthModifier modifier;
};

// A name stands before every name that is its prefix.
constexpr ModifierName kModifierNames[] = {
    {L"I32", KivBasLengthModifier::kInt32},     {L"I64", KivBasLengthModifier::kInt64},
    {L"ll", KivBasLengthModifier::kLongLong},   {L"hh", KivBasLengthModifier::kByte},
    {L"l", KivBasLengthModifier::kLong},        {L"h", KivBasLengthModifier::kShort},
    {L"w", KivBasLengthModifier::kCountedWide}, {L"I", KivBasLengthModifier::kPointerSize},
    {L"z", KivBasLengthModifier::kPointerSize},
};

constexpr wchar_t kFirstConversion = 0x20;
constexpr wchar_t kLastConversion = 0x7F;

bool Take(std::wstring_view& text, wchar_t expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(1);
  return true;
}

bool TakeFlag(std::wstring_view& text, KivBasFormatSpec& spec) {
  if (Take(text, L' ')) return spec.space_sign = true;
  if (Take(text, L'#')) return spec.alternate = true;
  if (Take(text, L'+')) return spec.plus_sign = true;
  if (Take(text, L'-')) return spec.left_align = true;
  if (Take(text, L'0')) return spec.zero_pad = true;
  return false;
}

uint32_t TakeNumber(std::wstring_view& text) {
  uint32_t value = 0;
  for (; !text.empty() && text[0] >= L'0' && text[0] <= L'9'; text.remove_prefix(1))
    value = value * 10 + (text[0] - L'0');
  return value;
}

KivBasLengthModifier TakeModifier(std::wstring_view& text) {
  for (const ModifierName& name : kModifierNames) {
    if (text.size() > name.text.size() && text.starts_with(name.text)) {
      text.remove_prefix(name.text.size());
      return name.modifier;
    }
  }
  return KivBasLengthModifier::kNone;
}

}  // namespace

const wchar_t* KivBasParseFormatSpec(const wchar_t* first, const wchar_t* last, KivBasFormatSpec& spec) {
  std::wstring_view text(first, last);
  spec = {};
  while (TakeFlag(text, spec)) continue;
  spec.width = TakeNumber(text);
  spec.width_from_argument = Take(text, L'*');
  spec.has_precision = Take(text, L'.');
  if (spec.has_precision) {
    spec.precision = TakeNumber(text);
    spec.precision_from_argument = Take(text, L'*');
  }
  spec.length_modifier = TakeModifier(text);
  if (text.empty() || text[0] < kFirstConversion || text[0] > kLastConversion) return nullptr;
  spec.conversion = static_cast<char>(text[0]);
  return text.data() + 1;
}
