#pragma once

#include <algorithm>
#include <string>
#include <utility>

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
