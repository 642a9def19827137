#pragma once

#include "base/hash/block_hash.h"

// SHA-256 (FIPS 180-4), for messages below 4 GiB.
class KivBasSha256Hash final : public KivBasBlockHash {
 public:
  static constexpr uint32_t kDigestSize = 32;

  KivBasSha256Hash() : KivBasBlockHash(kAlgorithm) {}

  // The two ways to fold a 64-byte block into the state. The hash takes the processor's SHA instructions where it has
  // them; the other way works everywhere.
  static void CompressPortably(uint32_t* state, const uint8_t* block);
  static void CompressWithShaExtensions(uint32_t* state, const uint8_t* block);

 private:
  static void Compress(uint32_t* state, const uint8_t* block);

  static const Algorithm kAlgorithm;
};
