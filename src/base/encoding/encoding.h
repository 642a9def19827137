#pragma once

#include <cstdint>

// The encoding of a narrow text. Any other value gives BAS_E_NOT_AVAILABLE.
enum class KivBasEncoding : uint32_t {
  kAnsi,
  // Read in the ANSI code page, written as Latin-1.
  kAnsiOrLatin1,
  kOem,
  kUtf7,
  kUtf8,
  kUtf16,
};
