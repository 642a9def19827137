#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/result.h"
#include "base/text/string_view.h"

enum class KivLogValueTag : uint32_t {
  kErrorCode = 0,
  kSize = 1,
  kInt8 = 3,
  kByte = 4,
  kInt16 = 5,
  kWord = 6,
  kInt32 = 7,
  kDword = 8,
  kInt64 = 9,
  kQword = 10,
  kBool = 11,
  kDouble = 12,
  kChar = 13,
  kText = 14,
  kTimeText = 15,
  kCountedText = 16,
  kEnd = 17,
  kFileSize = 18,
};

// One value of a trace, tagged by its type: a result, a number, an enumerator, a boolean, a character, an address, or
// wide or UTF-8 text. Text is not copied, so a value lives no longer than the trace it is written in.
struct KivLogValue {
  KivLogValue(KivBasResult result) : KivLogValue(KivLogValueTag::kErrorCode, ToUnsigned(result)) {}
  KivLogValue(double value) : tag(KivLogValueTag::kDouble), real(value) {}
  KivLogValue(const wchar_t* value) : tag(KivLogValueTag::kText), text{value, 0} {}
  KivLogValue(const char* value) : KivLogValue(KivBasStringViewA(value)) {}
  KivLogValue(const void* address) : KivLogValue(reinterpret_cast<uintptr_t>(address)) {}

  template <class T>
  requires std::is_integral_v<T> KivLogValue(T value) : KivLogValue(IntegerTag<T>(), static_cast<uint64_t>(value)) {}

  template <class T>
  requires std::is_enum_v<T> KivLogValue(T value) : KivLogValue(static_cast<std::underlying_type_t<T>>(value)) {}

  template <class T>
  requires std::is_class_v<T> && std::is_convertible_v<const T&, KivBasStringView> KivLogValue(const T& value)
      : tag(KivLogValueTag::kCountedText) {
    const KivBasStringView view = value;
    text = {view.Data(), view.Length()};
  }

  template <class T>
  requires std::is_class_v<T> && std::is_convertible_v<const T&, KivBasStringViewA> KivLogValue(const T& value)
      : tag(KivLogValueTag::kCountedText), is_utf8(true) {
    const KivBasStringViewA view = value;
    text = {view.Data(), view.Length()};
  }

  // The kinds that a type alone does not tell.
  static KivLogValue Size(size_t size) { return {KivLogValueTag::kSize, size}; }
  static KivLogValue FileSize(uint64_t size) { return {KivLogValueTag::kFileSize, size}; }
  static KivLogValue Time(const wchar_t* time_text) {
    KivLogValue value(time_text);
    value.tag = KivLogValueTag::kTimeText;
    return value;
  }

  KivLogValue(KivLogValueTag value_tag, uint64_t value_bits) : tag(value_tag), bits(value_bits) {}

  struct Text {
    const void* data;
    size_t size;  // Of a counted text only.
  };

  KivLogValueTag tag;
  bool is_utf8 = false;
  union {
    uint64_t bits;
    double real;
    Text text;
  };

 private:
  template <class T>
  static consteval KivLogValueTag IntegerTag() {
    using enum KivLogValueTag;
    if (std::is_same_v<T, bool>) return kBool;
    if (std::is_same_v<T, wchar_t>) return kChar;
    if (sizeof(T) == 1) return std::is_signed_v<T> ? kInt8 : kByte;
    if (sizeof(T) == 2) return std::is_signed_v<T> ? kInt16 : kWord;
    if (sizeof(T) == 4) return std::is_signed_v<T> ? kInt32 : kDword;
    return std::is_signed_v<T> ? kInt64 : kQword;
  }
};
