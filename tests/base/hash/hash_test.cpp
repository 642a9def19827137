#include <gtest/gtest.h>

#include <array>

#include "base/hash/sha1.h"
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

}  // namespace
