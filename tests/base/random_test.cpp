/*
 * Pins the byte order of Fill and shows that Mix changes the words that follow.
 */
#include "base/random.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/results.h"

namespace {

// From the state 0 the generator's words are 0, 0x00204A16, 0x05542A27 and 0x169C39E2.
TEST(Random, FillsAShortGroupFirstFromTheHighBytes) {
  KivBasRandom random;
  std::array<uint8_t, 7> bytes{};
  // An empty range draws no word.
  random.Fill(bytes.begin(), bytes.begin());
  EXPECT_EQ(random.Next(), 0u);
  random.Fill(bytes.begin(), bytes.end());
  // Seven bytes are a group of three and a group of four. 0x00204A16 gives 4A 20 00 without its
  // low byte, then 0x05542A27 gives 27 2A 54 05.
  EXPECT_EQ(bytes, (std::array<uint8_t, 7>{0x4A, 0x20, 0x00, 0x27, 0x2A, 0x54, 0x05}));
  EXPECT_EQ(random.Next(), 0x169C39E2u);
}

TEST(Random, MixedBytesDecideWhatFollows) {
  const uint8_t seeds[] = {1, 2};
  KivBasRandom first, second;
  first.Mix(seeds, seeds + 1);
  second.Mix(seeds + 1, seeds + 2);
  EXPECT_NE(first.Next(), second.Next());
}

}  // namespace
