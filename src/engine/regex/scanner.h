#pragma once

#include "base/text/string_view.h"

// Reads a pattern from left to right. Whatever is malformed or cut short gives BAS_E_INVALID_DATA.
class KivSetupRegexScanner {
 public:
  explicit KivSetupRegexScanner(KivBasStringView pattern) : rest_(pattern) {}

  KivBasStringView rest() const { return rest_; }
  bool AtEnd() const { return rest_.IsEmpty(); }
  bool AtAnyOf(KivBasStringView set) const { return !AtEnd() && set.Contains(rest_.Front()); }
  void Skip(size_t count) { rest_ = rest_.Mid(count); }

  // Moves over the text if it comes next.
  bool Take(KivBasStringView text);
  KivBasResult Expect(KivBasStringView text) { return Take(text) ? BAS_OK : BAS_E_INVALID_DATA; }
  KivBasResult TakeChar(wchar_t& ch);

  // Up to `most` digits, answering how many there were. The value wraps around.
  size_t TakeDigits(uint32_t radix, size_t most, uint32_t& value);
  // Leaves `value` alone when no digit comes.
  KivBasResult TakeNumber(uint32_t& value);

  // The character that is meant by what follows a backslash.
  KivBasResult TakeEscapedChar(wchar_t& ch);

 private:
  KivBasResult TakeControlCode(uint32_t& code);
  KivBasResult TakeHexCode(uint32_t& code);
  KivBasResult TakeOctalCode(uint32_t& code);

  KivBasStringView rest_;
};
