#include "base/xor_buffers.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

TEST(XorBuffers, ChangesExactlyTheLengthGiven) {
  std::vector<uint8_t> mask(20);
  std::iota(mask.begin(), mask.end(), 1);
  for (size_t length : {0, 7, 8, 15, 17}) {
    std::vector<uint8_t> bytes(mask.size(), 0xFF);
    BasXorBuffers(bytes.data(), mask.data(), length);
    for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i < length ? 0xFF - mask[i] : 0xFF) << length;
  }
}
