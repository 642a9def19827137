#pragma once

#include "base/streams/cipher.h"
#include "base/streams/stream.h"

// Passes what is read from or written to another stream through a block cipher. Both must outlive it.
class KivFmwCipherStream final : public KivBasStream {
 public:
  enum class Mode { kRead, kWrite };

  KivFmwCipherStream(KivBasStream& inner, KivFmwCipher& cipher, Mode mode)
      : inner_(inner), cipher_(cipher), mode_(mode) {}

  bool IsOpen() const override { return true; }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return mode_ == Mode::kRead && inner_.CanRead(); }
  bool CanWrite() const override { return mode_ == Mode::kWrite && !final_done_ && inner_.CanWrite(); }

  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override;

  // Writes a last partial block, padded with zeros, and ends the writing. Nothing else does, not even the destructor.
  KivBasResult Finish();

 private:
  KivBasResult TransformWholeBlocks();
  KivBasResult TransformRest();
  KivBasResult ReadMore(uint32_t size);
  KivBasResult WriteOutput();

  KivBasStream& inner_;
  KivFmwCipher& cipher_;
  Mode mode_;
  KivBasByteVector input_;
  KivBasByteVector output_;
  bool final_done_ = false;
};
