#pragma once

#include "base/containers/vector.h"
#include "base/streams/seekable_stream.h"

// A read-only stream over another with a buffer of its own, for minizip, which reads a zip file's records a few bytes
// at a time. It reads the other with ReadAt, so leaves its position alone; that stream must outlive it.
class KivUiZipBufferedFile final : public KivBasSeekableStream {
 public:
  KivBasResult Open(KivBasSeekableStream& stream);

  bool IsOpen() const override { return stream_ != nullptr; }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return true; }

  KivBasResult ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done = nullptr,
                      KivBasStreamOperation* operation = nullptr) override;
  KivBasResult WriteAt(int64_t, const void*, uint32_t, uint32_t* done = nullptr,
                       KivBasStreamOperation* = nullptr) override {
    if (done) *done = 0;
    return BAS_E_NOT_SUPPORTED;
  }
  KivBasResult GetSize(uint64_t& size) override { return stream_ ? stream_->GetSize(size) : BAS_E_NOT_INITIALIZED; }
  KivBasResult SetSize(uint64_t) override { return BAS_E_NOT_SUPPORTED; }
  KivBasResult MapView(uint64_t, uint32_t, KivBasViewAccess, KivBasStreamViewHolder&) override {
    return BAS_E_NOT_SUPPORTED;
  }

 private:
  KivBasSeekableStream* stream_ = nullptr;
  KivBasByteVector buffer_;
  uint64_t buffer_start_ = 0;  // Where in the stream the buffer's bytes come from.
  uint32_t buffered_ = 0;
};
