#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "base/text/string_view.h"

// One argument of a formatting call together with its kind, so that a format can never read it as something else.
// It borrows its text and lives only as long as the call.
class KivBasFormatArg {
 public:
  enum class Kind : uint8_t { kInteger, kLongInteger, kDouble, kWideText, kNarrowText };

  template <typename T>
  requires std::is_integral_v<T> || std::is_enum_v<T> KivBasFormatArg(T value)
      : kind_(sizeof value > sizeof(uint32_t) ? Kind::kLongInteger : Kind::kInteger),
        bits_(static_cast<uint64_t>(value)) {}
  KivBasFormatArg(const void* address) : KivBasFormatArg(reinterpret_cast<uintptr_t>(address)) {}
  KivBasFormatArg(double value) : kind_(Kind::kDouble), number_(value) {}
  KivBasFormatArg(const wchar_t* text) : kind_(Kind::kWideText), text_{text, kUnmeasured} {}
  KivBasFormatArg(const char* text) : kind_(Kind::kNarrowText), text_{text, kUnmeasured} {}

  template <typename Text>
  requires std::is_class_v<Text> && std::is_convertible_v<const Text&, KivBasStringView> KivBasFormatArg(
      const Text& text)
      : kind_(Kind::kWideText), text_(Borrow<KivBasStringView>(text)) {}

  template <typename Text>
  requires std::is_class_v<Text> && std::is_convertible_v<const Text&, KivBasStringViewA> KivBasFormatArg(
      const Text& text)
      : kind_(Kind::kNarrowText), text_(Borrow<KivBasStringViewA>(text)) {}

  // A UNICODE_STRING or an ANSI_STRING, whose length counts bytes.
  template <typename Counted>
  requires requires(const Counted& text) { text.Buffer + text.MaximumLength; }
  KivBasFormatArg(const Counted* text) : KivBasFormatArg(text != nullptr ? text->Buffer : nullptr) {
    if (text != nullptr) text_.length = text->Length / sizeof *text->Buffer;
  }

  Kind kind() const { return kind_; }
  bool IsInteger() const { return kind_ == Kind::kInteger || kind_ == Kind::kLongInteger; }
  uint64_t bits() const { return bits_; }
  double number() const { return number_; }
  bool IsNullText() const { return text_.data == nullptr; }

  // At most `limit` characters of a text that is not null. Nothing beyond them is read.
  template <typename Char>
  uint32_t TextLength(uint32_t limit) const {
    if (text_.length != kUnmeasured) return text_.length < limit ? text_.length : limit;
    uint32_t length = 0;
    while (length < limit && TextData<Char>()[length] != 0) ++length;
    return length;
  }

  template <typename Char>
  const Char* TextData() const {
    return static_cast<const Char*>(text_.data);
  }

 private:
  static constexpr uint32_t kUnmeasured = UINT32_MAX;

  struct BorrowedText {
    const void* data;
    uint32_t length;
  };

  // An empty view may hold no pointer, and is still not the null text.
  template <typename View>
  static BorrowedText Borrow(View view) {
    return {view.IsEmpty() ? static_cast<const void*>(L"") : view.Data(), view.Length()};
  }

  Kind kind_;
  union {
    uint64_t bits_;
    double number_;
    BorrowedText text_;
  };
};

using KivBasFormatArgs = std::initializer_list<KivBasFormatArg>;
