#pragma once

#include "base/streams/memory_stream.h"
#include "cef/resource.h"

// Lets the browser read a resource from memory, on its IO thread. Its creator fills the stream first.
class KivUiStreamReadHandler final : public CefRefCounted<CefStreamReader> {
 public:
  KivBasMemoryStream& stream() { return stream_; }

  // Answers the number of bytes, whatever the size of an item.
  size_t Read(void* data, size_t size, size_t count) override {
    uint32_t done = 0;
    return Succeeded(stream_.Read(data, size * count, &done)) ? done : 0;
  }

  int Seek(int64_t offset, int whence) override {
    return Failed(stream_.Seek(offset, static_cast<KivBasSeekOrigin>(whence)));
  }

  int64_t Tell() override {
    uint64_t position = 0;
    return Succeeded(stream_.GetPosition(position)) ? position : 0;
  }

  int Eof() override { return Tell() == stream_.Size(); }

 private:
  KivBasMemoryStream stream_;
};
