#pragma once

#include <cstdint>

#include "base/result.h"
#include "base/text/string.h"
#include "base/text/string_buffer.h"

// The free part of a caller's array. Writers move `cur` on and add no NUL.
struct KivBasTextCursor {
  wchar_t* cur;
  wchar_t* end;
};

// Where the formatter appends its text: a cursor, a string or a string buffer, which must outlive this handle. After
// a failure the text written before it stays.
class KivBasFormatTarget {
 public:
  explicit KivBasFormatTarget(KivBasTextCursor& cursor);
  explicit KivBasFormatTarget(KivBasString& text);
  explicit KivBasFormatTarget(KivBasStringBuffer& buffer);

  KivBasResult Write(KivBasStringView text) const { return text.IsEmpty() ? BAS_OK : write_(owner_, text); }
  KivBasResult Repeat(wchar_t character, uint32_t count) const;

  // Writes `lead` (a sign, a prefix) and `body` as one field of at least `width` characters.
  enum class Padding { kBlanksBefore, kZerosBetween, kBlanksAfter };
  KivBasResult WriteField(KivBasStringView lead, KivBasStringView body, uint32_t width, Padding padding) const;

 private:
  void* owner_;
  KivBasResult (*write_)(void* owner, KivBasStringView text);
};
