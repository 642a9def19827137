#pragma once

#include <algorithm>

#include "base/text/string_view.h"

inline bool SetupHasControlCharacter(KivBasStringView text) {
  constexpr wchar_t kDelete = 0x7F;
  return std::any_of(text.begin(), text.end(), [](wchar_t ch) { return ch < L' ' || ch == kDelete; });
}
