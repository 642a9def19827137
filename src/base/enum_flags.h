#pragma once

#include <type_traits>

// Lets the values of an enum class be combined with | and tested with HasFlag. It stands after the enum's definition.
#define KIV_ENUM_FLAGS(Enum)                                                        \
  constexpr Enum operator|(Enum a, Enum b) {                                        \
    using Bits = std::underlying_type_t<Enum>;                                      \
    return static_cast<Enum>(static_cast<Bits>(a) | static_cast<Bits>(b));          \
  }                                                                                 \
  constexpr bool HasFlag(Enum flags, Enum flag) { return (flags | flag) == flags; } \
  static_assert(std::is_enum_v<Enum>)
