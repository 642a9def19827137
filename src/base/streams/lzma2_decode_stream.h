#pragma once

#include "base/object/owner_ptr.h"
#include "base/streams/stream.h"

// Decodes an inner stream that holds one LZMA2 property byte and then raw LZMA2 data. The inner stream must outlive the
// attachment. The format has no checksum, so the caller checks the size and the content of what it gets.
class KivBasLzma2DecodeStream final : public KivBasStream {
 public:
  KivBasLzma2DecodeStream();
  ~KivBasLzma2DecodeStream() override;

  // Reads the property byte. Whoever reads no more than `most_output` bytes says so, and the dictionary is then no
  // larger than that, whatever the data asks for. After a failure the stream is detached.
  KivBasResult Attach(KivBasStream& inner, uint32_t buffer_size, uint64_t most_output = UINT64_MAX);
  // The most that an attachment with these two holds, whatever the data.
  static uint64_t MemoryFor(uint32_t buffer_size, uint64_t most_output);
  void Detach();

  // `count` goes in as the size wanted and comes out as the size produced. The call that meets the end of the data, or
  // of input that was cut short, gives BAS_S_PARTIAL_DATA; later ones succeed with nothing. Corrupt data gives
  // BAS_E_DECODE_FAILED.
  KivBasResult Decode(void* buffer, uint32_t& count);

  bool IsOpen() const override { return static_cast<bool>(decoder_); }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return true; }

  // As Decode; without `done`, less than `size` is BAS_E_END_OF_DATA.
  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void*, uint32_t, uint32_t* = nullptr, KivBasStreamOperation* = nullptr) override {
    return BAS_E_NOT_AVAILABLE;
  }

 private:
  class Decoder;

  KivBasOwnerPtr<Decoder> decoder_;
};
