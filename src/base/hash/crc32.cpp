#include "base/hash/crc32.h"

#include <cstring>

namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;
constexpr uint32_t kSliceSize = 16;

// `after[n][byte]` is what the byte adds to the register once n further bytes have passed. With it the look-ups for
// the bytes of a slice do not wait for one another.
struct Tables {
  uint32_t after[kSliceSize][256];
};

constexpr Tables MakeTables() {
  Tables tables{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t value = byte;
    for (auto& table : tables.after) {
      for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ ((value & 1) != 0 ? kReflectedPolynomial : 0);
      table[byte] = value;
    }
  }
  return tables;
}

constexpr Tables kTables = MakeTables();

uint32_t UpdateWithSlice(uint32_t value, const uint8_t* slice) {
  uint32_t head;
  std::memcpy(&head, slice, sizeof head);
  head ^= value;
  uint32_t next = 0;
#pragma GCC unroll 16
  for (uint32_t distance = 0; distance < kSliceSize; ++distance) {
    const uint32_t index = kSliceSize - 1 - distance;
    next ^= kTables.after[distance][index < sizeof head ? (head >> (8 * index)) & 0xFF : slice[index]];
  }
  return next;
}

}  // namespace

void BasCrc32Update(BasCrc32& crc, KivBasByteView bytes) {
  const uint8_t* next = bytes.Data();
  const uint8_t* const slices_end = next + bytes.Size() / kSliceSize * kSliceSize;
  const uint8_t* const end = next + bytes.Size();
  uint32_t value = crc.value;
  for (; next != slices_end; next += kSliceSize) value = UpdateWithSlice(value, next);
  for (; next != end; ++next) value = kTables.after[0][(value ^ *next) & 0xFF] ^ (value >> 8);
  crc.value = value;
}

uint32_t BasCrc32Of(KivBasByteView bytes) {
  BasCrc32 crc;
  BasCrc32Update(crc, bytes);
  return crc.Checksum();
}
