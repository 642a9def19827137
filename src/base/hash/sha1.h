/*
 * Hands the base class the algorithm table through which Compress folds 64-byte blocks into a
 * 20-byte digest's state.
 */
#pragma once

#include "base/hash/block_hash.h"

// SHA-1 (FIPS 180-4), for messages below 4 GiB.
class KivBasSha1Hash final : public KivBasBlockHash {
 public:
  static constexpr uint32_t kDigestSize = 20;

  KivBasSha1Hash() : KivBasBlockHash(kAlgorithm) {}

 private:
  static void Compress(uint32_t* state, const uint8_t* block);

  static const Algorithm kAlgorithm;
};
