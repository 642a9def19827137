#pragma once

#include <cstdint>

#include "base/containers/byte_view.h"

// The running register of the IEEE 802.3 CRC-32. As constructed it starts the standard checksum.
struct BasCrc32 {
  uint32_t value = 0xFFFFFFFF;

  uint32_t Checksum() const { return ~value; }
};

// Neither seeds nor inverts the register.
void BasCrc32Update(BasCrc32& crc, KivBasByteView bytes);

// The standard checksum of bytes that are all at hand.
uint32_t BasCrc32Of(KivBasByteView bytes);
