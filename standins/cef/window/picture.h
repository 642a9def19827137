#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Decoded pixels, row by row from the top, in the byte order of a 32-bit Windows bitmap.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Needs COM on the calling thread.
std::optional<Picture> DecodePng(std::string_view png);
