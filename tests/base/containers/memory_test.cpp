/*
 * Compares KivBasMoveBytes with memmove on copies of the same random bytes.
 */
#include "base/containers/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(MoveBytes, AgreesWithMemmoveAtEveryAlignment) {
  std::vector<uint8_t> original(4096);
  std::generate(original.begin(), original.end(), std::mt19937(5));
  // The 64 starts in a row cover each offset within 64 bytes. Distances of 64 make the ranges
  // overlap in either direction, those of 1280 and more keep them apart.
  for (size_t from = 1500; from < 1564; ++from) {
    for (const int distance : {-1280, -64, 64, 1280, 1281}) {
      for (const size_t count : {1024, 1025, 1100}) {
        std::vector<uint8_t> ours = original;
        std::vector<uint8_t> expected = original;
        KivBasMoveBytes(&ours[from + distance], &ours[from], count);
        std::memmove(&expected[from + distance], &expected[from], count);
        ASSERT_TRUE(ours == expected) << from << " " << distance << " " << count;
      }
    }
  }
}

}  // namespace
