#pragma once

#include <bit>
#include <cstdint>

#include "base/hash/hash.h"

// What MD5, SHA-1 and SHA-256 share: 64-byte blocks, their padding and a chain of 32-bit words.
class KivBasBlockHash : public KivBasHash {
 public:
  static constexpr uint32_t kBlockSize = 64;
  static constexpr uint32_t kMaxWords = kMaxDigestSize / sizeof(uint32_t);

  struct Algorithm {
    const wchar_t* name;
    uint32_t digest_size;
    std::endian byte_order;
    uint64_t max_message_size;
    uint32_t initial_state[kMaxWords];
    void (*compress)(uint32_t* state, const uint8_t* block);
  };

  using KivBasHash::Update;

  void Initialize() final;
  void Reset() final { Initialize(); }
  const wchar_t* GetName() const final { return algorithm_->name; }
  uint32_t GetDigestSize() const final { return algorithm_->digest_size; }
  KivBasResult Update(const void* data, uint32_t length) final;
  KivBasResult Final(void* out, uint32_t out_size) final;

 protected:
  explicit KivBasBlockHash(const Algorithm& algorithm) : algorithm_(&algorithm) { Initialize(); }

  static void LoadBigEndianBlock(const uint8_t* block, uint32_t* words);

 private:
  void Finish();

  const Algorithm* algorithm_;
  uint32_t state_[kMaxWords];
  uint64_t message_size_;
  uint8_t block_[kBlockSize];
  bool finalised_;
};
