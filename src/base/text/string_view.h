#pragma once

#include <type_traits>

#include "base/containers/memory.h"

size_t KivBasTextLengthW(const wchar_t* text);
size_t KivBasTextLengthA(const char* text);

template <typename Char>
inline constexpr Char kKivBasEmptyText[1] = {};

// Text that belongs to somebody else, passed by value. It need not end in a NUL, and the data of a default view is
// null. Indexes and counts past the end are cut to the text.
template <typename Char>
class KivBasBasicStringView {
 public:
  using View = KivBasBasicStringView;

  constexpr KivBasBasicStringView() = default;
  constexpr KivBasBasicStringView(const Char* text) : data_(text), length_(Measure(text)) {}
  // A count of kKivBasToEnd measures the text.
  constexpr KivBasBasicStringView(const Char* text, size_t count)
      : data_(text), length_(!text || count == kKivBasToEnd ? Measure(text) : count) {}
  // Standard strings, for the tests and tools that use them.
  template <typename Text>
  requires std::is_same_v<decltype(std::declval<const Text&>().c_str()), const Char*>
  constexpr KivBasBasicStringView(const Text& text) : data_(text.c_str()), length_(text.size()) {}

  constexpr void Set(const Char* text, size_t count = kKivBasToEnd) { *this = View(text, count); }
  constexpr void SetOrEmpty(const Char* text, size_t count = kKivBasToEnd) {
    *this = text ? View(text, count) : View(kKivBasEmptyText<Char>, 0);
  }

  constexpr const Char* Data() const { return data_; }
  constexpr size_t Length() const { return length_; }
  constexpr bool IsEmpty() const { return length_ == 0; }
  constexpr const Char* begin() const { return data_; }
  constexpr const Char* end() const { return data_ + length_; }
  constexpr Char operator[](size_t index) const { return data_[index]; }
  constexpr Char Front() const { return data_[0]; }
  constexpr Char Back() const { return data_[length_ - 1]; }

  constexpr View Mid(size_t index, size_t count = kKivBasToEnd) const {
    if (index >= length_) return {};
    return {data_ + index, count < length_ - index ? count : length_ - index};
  }
  constexpr View Left(size_t count) const { return {data_, count < length_ ? count : length_}; }
  constexpr View Right(size_t count) const { return count < length_ ? Mid(length_ - count) : *this; }

  // Trimmed() drops blanks, tabs, vertical tabs and line breaks at both ends.
  View Trimmed() const;
  View TrimmedLeft(View set) const;
  View TrimmedRight(View set) const;

  // Searches answer an index or kKivBasNotFound. The empty text is found wherever the search starts.
  size_t Find(View text, size_t start = 0) const;
  size_t FindChar(Char ch, size_t start = 0) const;
  size_t FindFirstOf(View set, size_t start = 0) const;
  size_t FindLast(View text) const;
  size_t FindLastChar(Char ch) const { return FindLastOf({&ch, 1}); }
  size_t FindLastOf(View set) const;
  size_t FindLastSeparator() const;
  bool Contains(View text) const { return Find(text) != kKivBasNotFound; }
  bool Contains(Char ch) const { return FindChar(ch) != kKivBasNotFound; }
  bool StartsWith(View text) const { return Left(text.length_).Equals(text); }
  bool EndsWith(View text) const { return Right(text.length_).Equals(text); }

  // -1, 0 or 1 by the stored bytes, so U+0100 comes before U+00FF. This is the order of all string keys.
  int Compare(View other) const;
  constexpr bool Equals(View other) const {
    if (length_ != other.length_) return false;
    if (!std::is_constant_evaluated()) return KivBasCompareBytes(data_, other.data_, length_ * sizeof(Char)) == 0;
    for (size_t i = 0; i < length_; ++i) {
      if (data_[i] != other.data_[i]) return false;
    }
    return true;
  }

  // Wide text only. An absolute path is "X:", begins with "X:\" or begins with two separators.
  bool IsAbsolutePath() const;
  // Whether a component names a device, as Windows reads it: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 or LPT1
  // to LPT9, in any case, also with an extension ("nul.txt") or blanks before it. Valid file paths and safe relative
  // names have none.
  bool HasReservedDeviceName() const;
  bool IsValidFilePath() const;

 private:
  static constexpr size_t Measure(const Char* text) {
    if (!text) return 0;
    if (std::is_constant_evaluated()) {
      size_t length = 0;
      while (text[length] != 0) ++length;
      return length;
    }
    if constexpr (std::is_same_v<Char, wchar_t>) {
      return KivBasTextLengthW(text);
    } else {
      return KivBasTextLengthA(text);
    }
  }

  const Char* data_ = nullptr;
  size_t length_ = 0;
};

using KivBasStringView = KivBasBasicStringView<wchar_t>;
using KivBasStringViewA = KivBasBasicStringView<char>;

// These serve every mix of strings, views and literals.
constexpr bool operator==(KivBasStringView a, KivBasStringView b) { return a.Equals(b); }
constexpr bool operator==(KivBasStringViewA a, KivBasStringViewA b) { return a.Equals(b); }
inline bool operator<(KivBasStringView a, KivBasStringView b) { return a.Compare(b) < 0; }
inline bool operator<(KivBasStringViewA a, KivBasStringViewA b) { return a.Compare(b) < 0; }

// An argument of a variadic Append or Concat: a text or one character.
template <typename Part, typename Char>
concept KivBasTextPart = std::is_same_v<Part, Char> || std::is_convertible_v<const Part&, KivBasBasicStringView<Char>>;

template <typename Char, typename Part>
constexpr KivBasBasicStringView<Char> KivBasViewOfPart(const Part& part) {
  if constexpr (std::is_same_v<Part, Char>) {
    return {&part, 1};
  } else {
    return part;
  }
}
