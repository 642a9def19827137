/*
 * Plugs a 16-byte digest into the shared block hash by handing the base class a static algorithm
 * table.
 */
#pragma once

#include "base/hash/block_hash.h"

// MD5 (RFC 1321).
class KivBasMd5Hash final : public KivBasBlockHash {
 public:
  static constexpr uint32_t kDigestSize = 16;

  KivBasMd5Hash() : KivBasBlockHash(kAlgorithm) {}

 private:
  static void Compress(uint32_t* state, const uint8_t* block);

  static const Algorithm kAlgorithm;
};
