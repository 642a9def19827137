#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "base/hash/crc32.h"
#include "base/streams/memory_stream.h"

inline std::string ContentOf(const KivBasMemoryStream& stream) {
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

// Delivers its bytes a few at a time, as a pipe might, and then answers `ending`.
class TricklingStream : public KivBasStream {
 public:
  TricklingStream(std::string bytes, size_t piece, KivBasResult ending = BAS_E_END_OF_DATA)
      : bytes_(std::move(bytes)), piece_(piece), ending_(ending) {}

  bool IsOpen() const override { return true; }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return true; }

  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done, KivBasStreamOperation*) override {
    const size_t left = bytes_.size() - position_;
    if (left == 0 || (!done && left < size)) return ending_;
    const size_t count = bytes_.copy(static_cast<char*>(buffer), done ? std::min(size, piece_) : size, position_);
    position_ += count;
    if (done) *done = count;
    return BAS_OK;
  }
  KivBasResult Write(const void*, uint32_t, uint32_t*, KivBasStreamOperation*) override { return BAS_E_ACCESS_DENIED; }

 private:
  std::string bytes_;
  size_t piece_;
  KivBasResult ending_;
  size_t position_ = 0;
};

// Keeps nothing of what is written to it but its count and its CRC-32.
class ChecksumSink : public KivBasStream {
 public:
  bool IsOpen() const override { return true; }
  bool IsAsync() const override { return false; }
  bool CanWrite() const override { return true; }

  KivBasResult Read(void*, uint32_t, uint32_t*, KivBasStreamOperation*) override { return BAS_E_ACCESS_DENIED; }
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done, KivBasStreamOperation*) override {
    BasCrc32Update(crc_, {static_cast<const uint8_t*>(data), size});
    count_ += size;
    if (done) *done = size;
    return BAS_OK;
  }

  uint32_t Checksum() const { return crc_.Checksum(); }
  uint64_t count() const { return count_; }

 private:
  BasCrc32 crc_;
  uint64_t count_ = 0;
};
