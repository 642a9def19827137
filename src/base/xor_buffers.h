#pragma once

#include <cstddef>
#include <cstdint>

// The two buffers must not overlap.
void BasXorBuffers(uint8_t* destination, const uint8_t* source, size_t length);
