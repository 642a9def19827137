#include "base/text/string_view.h"

#include <cstring>
#include <cwchar>

namespace {

template <typename Char>
constexpr Char kWhiteSpace[] = {' ', '\t', '\n', '\r', '\v', 0};

template <typename Char>
constexpr Char kSeparators[] = {'\\', '/', 0};

}  // namespace

size_t KivBasTextLengthW(const wchar_t* text) { return std::wcslen(text); }
size_t KivBasTextLengthA(const char* text) { return std::strlen(text); }

template <typename Char>
auto KivBasBasicStringView<Char>::Trimmed() const -> View {
  return TrimmedLeft(kWhiteSpace<Char>).TrimmedRight(kWhiteSpace<Char>);
}

template <typename Char>
auto KivBasBasicStringView<Char>::TrimmedLeft(View set) const -> View {
  size_t start = 0;
  while (start < length_ && set.Contains(data_[start])) ++start;
  return {data_ + start, length_ - start};
}

template <typename Char>
auto KivBasBasicStringView<Char>::TrimmedRight(View set) const -> View {
  size_t length = length_;
  while (length > 0 && set.Contains(data_[length - 1])) --length;
  return Left(length);
}

template <typename Char>
size_t KivBasBasicStringView<Char>::Find(View text, size_t start) const {
  if (text.IsEmpty()) return start;
  if (text.length_ > length_) return kKivBasNotFound;
  for (size_t i = start; i <= length_ - text.length_; ++i) {
    if (data_[i] == text.Front() && Mid(i).StartsWith(text)) return i;
  }
  return kKivBasNotFound;
}

template <typename Char>
size_t KivBasBasicStringView<Char>::FindChar(Char ch, size_t start) const {
  for (size_t i = start; i < length_; ++i) {
    if (data_[i] == ch) return i;
  }
  return kKivBasNotFound;
}

template <typename Char>
size_t KivBasBasicStringView<Char>::FindFirstOf(View set, size_t start) const {
  for (size_t i = start; i < length_; ++i) {
    if (set.Contains(data_[i])) return i;
  }
  return kKivBasNotFound;
}

template <typename Char>
size_t KivBasBasicStringView<Char>::FindLast(View text) const {
  if (text.length_ > length_) return kKivBasNotFound;
  for (size_t i = length_ - text.length_ + 1; i-- > 0;) {
    if (Mid(i).StartsWith(text)) return i;
  }
  return kKivBasNotFound;
}

template <typename Char>
size_t KivBasBasicStringView<Char>::FindLastOf(View set) const {
  for (size_t i = length_; i-- > 0;) {
    if (set.Contains(data_[i])) return i;
  }
  return kKivBasNotFound;
}

template <typename Char>
size_t KivBasBasicStringView<Char>::FindLastSeparator() const {
  return FindLastOf(kSeparators<Char>);
}

template <typename Char>
int KivBasBasicStringView<Char>::Compare(View other) const {
  const int order = KivBasCompareBytes(data_, other.data_, Left(other.length_).length_ * sizeof(Char));
  return order != 0 ? order : (length_ > other.length_) - (length_ < other.length_);
}

template class KivBasBasicStringView<wchar_t>;
template class KivBasBasicStringView<char>;
