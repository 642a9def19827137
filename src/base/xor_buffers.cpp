#include "base/xor_buffers.h"

#include <cstring>

void BasXorBuffers(uint8_t* destination, const uint8_t* source, size_t length) {
  size_t i = 0;
  for (; length - i >= sizeof(uint64_t); i += sizeof(uint64_t)) {
    uint64_t word = 0;
    uint64_t mask = 0;
    memcpy(&word, destination + i, sizeof word);
    memcpy(&mask, source + i, sizeof mask);
    word ^= mask;
    memcpy(destination + i, &word, sizeof word);
  }
  for (; i < length; ++i) destination[i] ^= source[i];
}
