#pragma once

#include <cstddef>
#include <cstdint>

// The two buffers must not overlap.
void BasXorBuffers(uint8_t* destination, const uint8_t* source, size_t length);

// The key, which must not be empty, is repeated as often as the data needs.
void BasXorWithKey(uint8_t* data, size_t length, const uint8_t* key, size_t key_length);
