#pragma once

#include "base/text/text_buffer.h"

// A path that is built on the stack and moves to the heap only when it is unusually long. It converts to
// KivBasStringBuffer for formatting and for the path operations.
class KivBasPathBuffer : public KivBasTextBuffer {
 public:
  static constexpr size_t kInlineCapacity = 1024;

  KivBasPathBuffer() : KivBasTextBuffer(inline_, kInlineCapacity, Storage::kBorrowedUntilFull) {}

  KivBasResult AppendSeparator() { return AppendChar(L'\\'); }
  void Swap(KivBasTextBuffer&) = delete;

 private:
  wchar_t inline_[kInlineCapacity];
};
