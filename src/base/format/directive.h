#pragma once

#include <cstdint>

enum class KivBasLengthModifier : uint32_t {
  kNone,
  kCountedWide,  // w
  kByte,         // hh
  kShort,        // h
  kLong,         // l
  kPointerSize,  // I, z
  kInt32,        // I32
  kInt64,        // I64
  kLongLong,     // ll
};

// How one field is written: a parsed "%..." of a format text, or filled in by a caller of the number writers.
struct KivBasFormatSpec {
  bool left_align = false;
  bool plus_sign = false;
  bool exponent_sign = false;
  bool zero_pad = false;
  bool space_sign = false;
  bool alternate = false;
  bool uppercase = false;
  bool has_precision = false;
  uint32_t width = 0;
  uint32_t precision = 0;
  KivBasLengthModifier length_modifier = KivBasLengthModifier::kNone;
  bool width_from_argument = false;
  bool precision_from_argument = false;
  char conversion = 0;
};

// Reads the directive that follows a '%'. Gives the position after it, or null when the text holds none.
const wchar_t* KivBasParseFormatSpec(const wchar_t* first, const wchar_t* last, KivBasFormatSpec& spec);
