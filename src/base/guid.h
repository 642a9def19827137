#pragma once

#include <compare>
#include <cstdint>

#include "base/result.h"
#include "base/text/string_buffer.h"
#include "base/text/string_view.h"

// A 16-byte identifier whose bytes stand in the order of its text (RFC 4122). Windows' GUID structure, and so every
// class id, swaps the bytes of the first three groups: never make one of those with Parse.
struct KivBasGuid {
  static constexpr uint32_t kTextLength = 36;

  // A value that no other call gives.
  static KivBasResult Create(KivBasGuid& out);
  // Takes the form that ToString writes, in either case. A field ends quietly at a character that is no hexadecimal
  // digit and holds what it has read, and the first three groups may begin with "0x". A failure leaves `out` alone.
  static KivBasResult Parse(KivBasStringView text, KivBasGuid& out);

  // Lower-case digits in groups of 8, 4, 4, 4 and 12, without braces.
  KivBasResult ToString(KivBasStringBuffer out) const;
  KivBasResult AppendToString(KivBasStringBuffer out) const;

  auto operator<=>(const KivBasGuid&) const = default;

  uint8_t bytes[16] = {};
};
