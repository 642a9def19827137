#pragma once

#include <concepts>
#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include <utility>

// Owned wide text, in the one C runtime heap that all modules share, so either side of the DLL may free it.
// It converts from a literal and from the views and strings of the framework and of the standard library, and to the
// framework's view.
// A text that cannot be allocated is empty.
class CefString {
 public:
  CefString() = default;
  CefString(const wchar_t* text) : CefString(text, text ? std::wcslen(text) : 0) {}
  CefString(const wchar_t* text, size_t size) {
    if (size == 0) return;
    text_ = static_cast<wchar_t*>(std::calloc(size + 1, sizeof(wchar_t)));
    if (!text_) return;
    std::wmemcpy(text_, text, size);
    size_ = size;
  }
  template <typename Text>
  requires requires(const Text& text) {
    { text.data() } -> std::convertible_to<const wchar_t*>;
    text.size();
  }
  CefString(const Text& text) : CefString(text.data(), text.size()) {}
  template <typename Text>
  requires requires(const Text& text) {
    { text.Data() } -> std::convertible_to<const wchar_t*>;
    text.Length();
  }
  CefString(const Text& text) : CefString(text.Data(), text.Length()) {}
  CefString(const CefString& other) : CefString(other.text_, other.size_) {}
  CefString(CefString&& other) noexcept
      : text_(std::exchange(other.text_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  ~CefString() { std::free(text_); }

  CefString& operator=(CefString other) noexcept {
    std::swap(text_, other.text_);
    std::swap(size_, other.size_);
    return *this;
  }

  // Never null, and always ended by a NUL.
  const wchar_t* c_str() const { return text_ ? text_ : L""; }
  const wchar_t* data() const { return c_str(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const CefString& a, const CefString& b) {
    return a.size_ == b.size_ && std::wmemcmp(a.data(), b.data(), a.size_) == 0;
  }

 private:
  wchar_t* text_ = nullptr;
  size_t size_ = 0;
};
