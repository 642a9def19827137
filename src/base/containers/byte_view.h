#pragma once

#include "base/containers/vector.h"
#include "base/text/string_view.h"

// Bytes that belong to somebody else, passed by value. Offsets and counts past the end are cut to the bytes.
class KivBasByteView {
 public:
  constexpr KivBasByteView() = default;
  constexpr KivBasByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  KivBasByteView(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  KivBasByteView(const KivBasByteVector& bytes) : data_(bytes.Data()), size_(bytes.Size()) {}
  template <size_t kSize>
  constexpr KivBasByteView(const uint8_t (&bytes)[kSize]) : data_(bytes), size_(kSize) {}
  // Standard arrays, spans and containers of bytes.
  template <typename Bytes>
  requires(sizeof(*std::declval<const Bytes&>().data()) == 1) constexpr KivBasByteView(const Bytes& bytes)
      : KivBasByteView(bytes.data(), bytes.size()) {}

  constexpr const uint8_t* Data() const { return data_; }
  constexpr size_t Size() const { return size_; }
  constexpr bool IsEmpty() const { return size_ == 0; }
  constexpr const uint8_t* begin() const { return data_; }
  constexpr const uint8_t* end() const { return data_ + size_; }
  constexpr uint8_t operator[](size_t index) const { return data_[index]; }

  constexpr KivBasByteView Left(size_t count) const { return {data_, count < size_ ? count : size_}; }
  constexpr KivBasByteView Mid(size_t offset, size_t count = kKivBasToEnd) const {
    return offset < size_ ? KivBasByteView(data_ + offset, size_ - offset).Left(count) : KivBasByteView();
  }
  bool Equals(KivBasByteView other) const {
    return size_ == other.size_ && KivBasCompareBytes(data_, other.data_, size_) == 0;
  }
  bool StartsWith(KivBasByteView prefix) const { return Left(prefix.size_).Equals(prefix); }
  KivBasStringViewA AsText() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

inline bool operator==(KivBasByteView a, KivBasByteView b) { return a.Equals(b); }

// The stored bytes of a text, without a NUL.
inline KivBasByteView KivBasBytesOf(KivBasStringViewA text) { return {text.Data(), text.Length()}; }
inline KivBasByteView KivBasBytesOf(KivBasStringView text) { return {text.Data(), text.Length() * sizeof(wchar_t)}; }

// The stored bytes of a number or a plain record.
template <typename T>
requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>) KivBasByteView KivBasBytesOfValue(const T& value) {
  return {static_cast<const void*>(&value), sizeof(T)};
}
