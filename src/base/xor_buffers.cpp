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

void BasXorWithKey(uint8_t* data, size_t length, const uint8_t* key, size_t key_length) {
  for (; length > key_length; data += key_length, length -= key_length) BasXorBuffers(data, key, key_length);
  BasXorBuffers(data, key, length);
}
