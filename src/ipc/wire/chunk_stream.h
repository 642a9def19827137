#pragma once

#include "base/streams/memory_stream.h"
#include "ipc/wire/key_stream.h"

// One message on its way to or from the pipe. It holds the bytes as they travel; Write, Read and Message deal in clear
// ones. It belongs to a protocol handler, on the dispatcher thread.
class KivFmwCommChunkStream final : public KivBasStream {
 public:
  void SetKeyStream(KivBasRefPtr<KivFmwSessionKeyStream> keys) { keys_ = std::move(keys); }

  void Reset();
  void Rewind() { read_position_ = 0; }

  KivBasByteView WireBytes() const { return wire_.Bytes(); }
  // Makes room at the end for bytes from the pipe. They must have come before anything is read.
  KivBasResult Extend(uint32_t size, uint8_t*& room);
  // All that has come so far. However often it is asked for, each byte passes through the keystream once.
  KivBasResult Message(KivBasByteView& clear);

  bool IsOpen() const override { return true; }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return true; }
  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override;

 private:
  KivBasMemoryStream wire_;
  KivBasRefPtr<KivFmwSessionKeyStream> keys_;
  KivBasByteVector staged_;
  uint32_t read_position_ = 0;
};
