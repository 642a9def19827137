#include "base/command_line_writer.h"

#include <algorithm>

namespace {

bool IsWritableName(KivBasStringView name) {
  return !name.IsEmpty() && std::none_of(name.begin(), name.end(), [](wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'"' || c == L':' || c == L'=' || c == L'\0';
  });
}

// Backslashes are doubled where a quote follows them, the closing one too, and an inner quote gets one of its own.
KivBasResult AppendQuoted(KivBasStringView value, KivBasString& text) {
  if (value.Contains(L'\0')) return BAS_E_INVALIDARG;
  KIV_TRY(text.PushBack(L'"'));
  size_t backslashes = 0;
  for (const wchar_t c : value) {
    if (c == L'"') {
      for (size_t i = 0; i <= backslashes; ++i) KIV_TRY(text.PushBack(L'\\'));
    }
    backslashes = c == L'\\' ? backslashes + 1 : 0;
    KIV_TRY(text.PushBack(c));
  }
  for (size_t i = 0; i < backslashes; ++i) KIV_TRY(text.PushBack(L'\\'));
  return text.PushBack(L'"');
}

}  // namespace

KivBasResult KivBasAppendOption(KivBasStringView name, KivBasStringView value, KivBasString& command_line) {
  if (!IsWritableName(name)) return BAS_E_INVALIDARG;
  KivBasString token;
  KIV_TRY(token.Append(L" /", name));
  if (!value.IsEmpty()) {
    KIV_TRY(token.PushBack(L'='));
    KIV_TRY(AppendQuoted(value, token));
  }
  return command_line.Append(token);
}

KivBasResult KivBasAppendArgument(KivBasStringView value, KivBasString& command_line) {
  if (value.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString token;
  KIV_TRY(token.PushBack(L' '));
  KIV_TRY(AppendQuoted(value, token));
  return command_line.Append(token);
}
