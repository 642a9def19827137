#pragma once

#include "base/containers/byte_view.h"
#include "base/object/ref_ptr.h"
#include "base/streams/stream.h"

// out[i] = in[i] ^ key[(position + i) % key size], or a copy when the key is empty. The two buffers may be the same.
void KivFmwXorKeystream(uint8_t* out, const uint8_t* in, uint32_t size, KivBasByteView key, uint64_t position);

// A connection's key for each direction, and how many bytes each has scrambled. The keys cross the pipe in the clear:
// this is the wire format and no defence.
struct KivFmwSessionKeys {
  KivBasResult SetReadKey(KivBasByteView key);
  KivBasResult SetWriteKey(KivBasByteView key);
  void ApplyReadKey(uint64_t position, uint8_t* out, const uint8_t* in, uint32_t size) const {
    KivFmwXorKeystream(out, in, size, read_key, position);
  }

  KivBasByteVector read_key;
  KivBasByteVector write_key;
  uint64_t read_position = 0;
  uint64_t write_position = 0;
};

// Applies the session keys in front of an inner stream, which it only borrows. The handshake makes it and a handler's
// two buffers share it, all on the dispatcher thread.
class KivFmwSessionKeyStream final : public KivBasRefObject, public KivBasStream {
 public:
  KivFmwSessionKeys& Keys() { return keys_; }

  KivBasResult ReadThrough(KivBasStream& inner, void* buffer, uint32_t size, uint32_t* done = nullptr);
  KivBasResult WriteThrough(KivBasStream& inner, const void* data, uint32_t size, uint32_t* done = nullptr);

  // These use the inner stream that was named last.
  bool IsOpen() const override { return inner_ != nullptr; }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return inner_ && inner_->CanRead(); }
  bool CanWrite() const override { return inner_ && inner_->CanWrite(); }
  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override;

 private:
  KivFmwSessionKeys keys_;
  KivBasStream* inner_ = nullptr;
};
