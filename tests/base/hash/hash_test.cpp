#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "base/hash/sha1.h"
#include "base/hash/sha256.h"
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

// The values script judges the hash, in whichever way this processor takes, against Python's. The portable way runs on
// every processor, so it is held to the standard's own examples here too.
TEST(Sha256, ThePortableWayGivesTheStandardsExamples) {
  using State = std::array<uint32_t, 8>;
  const State initial = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                         0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
  const auto padded = [](std::string_view message) {
    std::vector<uint8_t> blocks(message.begin(), message.end());
    blocks.push_back(0x80);
    while (blocks.size() % 64 != 56) blocks.push_back(0);
    for (int shift = 56; shift >= 0; shift -= 8)
      blocks.push_back(static_cast<uint8_t>(uint64_t{message.size() * 8} >> shift));
    return blocks;
  };
  const struct {
    std::string_view message;
    State digest;
  } examples[] = {
      {"abc", {0xBA7816BF, 0x8F01CFEA, 0x414140DE, 0x5DAE2223, 0xB00361A3, 0x96177A9C, 0xB410FF61, 0xF20015AD}},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       {0x248D6A61, 0xD20638B8, 0xE5C02693, 0x0C3E6039, 0xA33CE459, 0x64FF2167, 0xF6ECEDD4, 0x19DB06C1}},
  };
  for (const auto& [message, digest] : examples) {
    State state = initial;
    const std::vector<uint8_t> blocks = padded(message);
    for (size_t at = 0; at < blocks.size(); at += 64) KivBasSha256Hash::CompressPortably(state.data(), &blocks[at]);
    EXPECT_EQ(state, digest) << message;
  }
}

}  // namespace
