#include "base/hash/block_hash.h"

#include <algorithm>
#include <cstring>

void KivBasBlockHash::Initialize() {
  std::memcpy(state_, algorithm_->initial_state, sizeof state_);
  message_size_ = 0;
  finalised_ = false;
}

KivBasResult KivBasBlockHash::Update(const void* data, uint32_t length) {
  if (finalised_) return BAS_E_INVALID_OPERATION;
  if (length > algorithm_->max_message_size - message_size_) return BAS_E_INVALID_DATA;

  const auto* bytes = static_cast<const uint8_t*>(data);
  const uint32_t buffered = message_size_ % kBlockSize;
  message_size_ += length;
  if (buffered != 0) {
    const uint32_t taken = std::min(length, kBlockSize - buffered);
    std::copy_n(bytes, taken, block_ + buffered);
    if (buffered + taken < kBlockSize) return BAS_OK;
    algorithm_->compress(state_, block_);
    bytes += taken;
    length -= taken;
  }
  for (; length >= kBlockSize; bytes += kBlockSize, length -= kBlockSize) algorithm_->compress(state_, bytes);
  std::copy_n(bytes, length, block_);
  return BAS_OK;
}

KivBasResult KivBasBlockHash::Final(void* out, uint32_t out_size) {
  if (out_size < algorithm_->digest_size) return BAS_E_BUFFER_TOO_SMALL;
  if (!finalised_) Finish();
  std::memcpy(out, state_, algorithm_->digest_size);
  return BAS_OK;
}

void KivBasBlockHash::LoadBigEndianBlock(const uint8_t* block, uint32_t* words) {
  std::memcpy(words, block, kBlockSize);
  for (uint32_t i = 0; i < kBlockSize / sizeof *words; ++i) words[i] = __builtin_bswap32(words[i]);
}

// Leaves the digest's bytes in `state_`, and nothing of the message in the object.
void KivBasBlockHash::Finish() {
  constexpr uint8_t kEndMark = 0x80;
  constexpr uint32_t kLengthOffset = kBlockSize - sizeof(uint64_t);
  const bool swapped = algorithm_->byte_order != std::endian::native;

  const uint32_t buffered = message_size_ % kBlockSize;
  block_[buffered] = kEndMark;
  std::fill(block_ + buffered + 1, block_ + kBlockSize, 0);
  if (buffered >= kLengthOffset) {
    algorithm_->compress(state_, block_);
    std::memset(block_, 0, sizeof block_);
  }
  const uint64_t bit_count = swapped ? __builtin_bswap64(message_size_ * 8) : message_size_ * 8;
  std::memcpy(block_ + kLengthOffset, &bit_count, sizeof bit_count);
  algorithm_->compress(state_, block_);

  if (swapped) {
    for (uint32_t& word : state_) word = __builtin_bswap32(word);
  }
  std::memset(block_, 0, sizeof block_);
  message_size_ = 0;
  finalised_ = true;
}
