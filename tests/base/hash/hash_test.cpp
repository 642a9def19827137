#include <gtest/gtest.h>

#include <array>
#include <random>

#include "base/hash/sha1.h"
#include "base/hash/sha256.h"
#include "base/native/cpu_features.h"
#include "tests/support/results.h"

namespace {

using Digest = std::array<uint8_t, KivBasSha1Hash::kDigestSize>;

constexpr Digest kDigestOfAbc = {0xA9, 0x99, 0x3E, 0x36, 0x47, 0x06, 0x81, 0x6A, 0xBA, 0x3E,
                                 0x25, 0x71, 0x78, 0x50, 0xC2, 0x6C, 0x9C, 0xD0, 0xD8, 0x9D};

TEST(Hash, RefusedCallsChangeNothingAndFinalMayBeRepeated) {
  KivBasSha1Hash hash;
  for (int message = 0; message < 2; ++message, hash.Reset()) {
    Digest digest{};
    ASSERT_OK(hash.Update("ab", 2));
    EXPECT_EQ(hash.Update("", UINT32_MAX - 1), BAS_E_INVALID_DATA);
    EXPECT_EQ(hash.Final(digest.data(), digest.size() - 1), BAS_E_BUFFER_TOO_SMALL);
    ASSERT_OK(hash.Update("c", 1));
    for (int repeat = 0; repeat < 2; ++repeat, digest = {}) {
      ASSERT_OK(hash.Final(digest.data(), digest.size()));
      EXPECT_EQ(digest, kDigestOfAbc);
      EXPECT_EQ(hash.Update("d", 1), BAS_E_INVALID_OPERATION);
    }
  }
}

// The values script judges the hash against Python's in the way that this processor takes; this keeps the other honest.
TEST(Sha256, BothWaysOfCompressingABlockAgree) {
  if (!BasCpuFeatures().HasShaExtensions()) GTEST_SKIP() << "this processor has no SHA instructions";
  std::mt19937 random(2026);
  for (int round = 0; round < 200; ++round) {
    std::array<uint32_t, 8> portable;
    std::array<uint8_t, 64> block;
    for (uint32_t& word : portable) word = random();
    for (uint8_t& byte : block) byte = static_cast<uint8_t>(random());
    std::array<uint32_t, 8> extended = portable;
    KivBasSha256Hash::CompressPortably(portable.data(), block.data());
    KivBasSha256Hash::CompressWithShaExtensions(extended.data(), block.data());
    ASSERT_EQ(portable, extended) << round;
  }
}

}  // namespace
