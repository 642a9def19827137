#pragma once

#include "base/text/string_buffer.h"

// Counted text in a block of its own, which grows to just what is asked, or in a caller's fixed array, which answers
// BAS_E_BUFFER_TOO_SMALL instead. For one thread at a time; a failure leaves the text as it was.
template <typename Char>
class KivBasBasicTextBuffer {
 public:
  using Text = KivBasBasicStringView<Char>;

  KivBasBasicTextBuffer() = default;
  // The capacity counts the place of the NUL. The array starts as the empty text.
  KivBasBasicTextBuffer(Char* array, size_t capacity) : KivBasBasicTextBuffer(array, capacity, Storage::kFixed) {}
  template <size_t kCapacity>
  explicit KivBasBasicTextBuffer(Char (&array)[kCapacity]) : KivBasBasicTextBuffer(array, kCapacity) {}
  KivBasBasicTextBuffer(const KivBasBasicTextBuffer&) = delete;
  KivBasBasicTextBuffer& operator=(const KivBasBasicTextBuffer&) = delete;
  ~KivBasBasicTextBuffer() { FreeBlock(); }

  // Null until there is storage.
  Char* Data() { return data_; }
  const Char* CStr() const { return capacity_ != 0 ? data_ : kKivBasEmptyText<Char>; }
  size_t Length() const { return length_; }
  size_t Capacity() const { return capacity_; }
  bool IsEmpty() const { return length_ == 0; }
  Text View() const { return {CStr(), length_}; }
  operator Text() const { return View(); }
  KivBasBasicStringBuffer<Char> AsStringBuffer();

  // Makes room for `count` characters and the NUL.
  KivBasResult Reserve(size_t count);
  // kKivBasToEnd ends the text at the first NUL in the storage; without one it is BAS_E_INVALID_DATA.
  KivBasResult SetLength(size_t length);
  void Clear() { Erase(0); }
  void Erase(size_t index, size_t count = kKivBasToEnd);
  // Of "\Device\LanmanRedirector\" and what follows it, removes `count` characters after that prefix.
  void EraseAfterRedirectorPrefix(size_t count);

  // A null text also gives back the buffer's own block.
  KivBasResult Assign(Text text);
  // Like Assign, but never grows.
  KivBasResult CopyText(Text text) { return text.Length() < capacity_ ? Concat(text) : BAS_E_BUFFER_TOO_SMALL; }
  template <KivBasTextPart<Char>... Parts>
  KivBasResult Concat(const Parts&... parts) {
    return AsStringBuffer().Concat(parts...);
  }
  template <KivBasTextPart<Char>... Parts>
  KivBasResult Append(const Parts&... parts) {
    return AsStringBuffer().Append(parts...);
  }
  KivBasResult AppendChar(Char ch) { return Append(ch); }
  void Swap(KivBasBasicTextBuffer& other);

 protected:
  enum class Storage { kFixed, kBorrowedUntilFull, kOwned };

  KivBasBasicTextBuffer(Char* array, size_t capacity, Storage storage);

 private:
  void FreeBlock() {
    if (storage_ == Storage::kOwned) KivBasFree(data_);
  }

  size_t length_ = 0;
  size_t capacity_ = 0;
  Char* data_ = nullptr;
  Storage storage_ = Storage::kOwned;
};

using KivBasTextBuffer = KivBasBasicTextBuffer<wchar_t>;
using KivBasTextBufferA = KivBasBasicTextBuffer<char>;

// How an operation answers through a fixed buffer: it writes the text, or reports BAS_E_BUFFER_TOO_SMALL and, if asked,
// the capacity that it needs, the NUL included. It never makes the buffer grow.
KivBasResult KivBasTextBufferAssign(KivBasStringView text, KivBasTextBuffer& out, size_t* needed = nullptr);
KivBasResult KivBasTextBufferAssignRange(KivBasStringView text, size_t start, size_t count, KivBasTextBuffer& out,
                                         size_t* needed = nullptr);

// Fills a growable owner from such an operation, `query(KivBasTextBuffer&, size_t* needed)`: once in the room that the
// owner's text takes, and once more in the room that it asked for. A failure leaves the owner empty.
template <typename Query>
KivBasResult KivBasFillAndGrow(Query query, KivBasStringBuffer out) {
  size_t length = 0;
  const auto fill = [&](size_t capacity, size_t* needed) {
    if (capacity == kKivBasToEnd) return BAS_E_OUTOFMEMORY;
    KIV_TRY(out.Resize(capacity));
    KivBasTextBuffer fixed(out.Data(), capacity);
    const KivBasResult answer = query(fixed, needed);
    length = Succeeded(answer) ? fixed.Length() : 0;
    return answer;
  };

  size_t needed = 0;
  KivBasResult result = fill(out.Length(), &needed);
  if (result == BAS_E_BUFFER_TOO_SMALL) result = fill(needed, nullptr);
  KIV_TRY(out.Resize(length));
  return result;
}
