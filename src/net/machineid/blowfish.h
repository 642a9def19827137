#pragma once

#include "base/streams/cipher.h"

// Blowfish in electronic-codebook mode. Unlike the published test vectors, it reads each half of a block as a
// little-endian number, as the files that it serves require.
class KivFmwBlowfish {
 public:
  static constexpr uint32_t kBlockSize = 8;

  // An empty key gives BAS_E_INVALIDARG. The operations below need a key.
  KivBasResult SetKey(KivBasByteView key);
  bool HasKey() const { return !schedule_.IsEmpty(); }

  void EncryptBlock(uint32_t& left, uint32_t& right) const;
  void DecryptBlock(uint32_t& left, uint32_t& right) const;

  // A last partial block is padded with zeros, so the output needs room for whole blocks. It may be the input.
  void EncryptBuffer(KivBasByteView input, uint8_t* output) const;
  void DecryptBuffer(KivBasByteView input, uint8_t* output) const;

 private:
  uint32_t Scramble(uint32_t half) const;

  KivBasVector<uint32_t> schedule_;  // The P-array, then the four S-boxes.
};

// What the two directions share. Transform takes only whole blocks; TransformFinal pads with zeros.
class KivFmwBlowfishTransform : public KivFmwCipher {
 public:
  KivBasResult SetKey(KivBasByteView key) { return blowfish_.SetKey(key); }

  KivBasResult Transform(KivBasByteView input, KivBasByteVector& output) override;
  KivBasResult TransformFinal(KivBasByteView input, KivBasByteVector& output) override;
  uint32_t BlockSize() const override { return KivFmwBlowfish::kBlockSize; }

 protected:
  using Direction = void (KivFmwBlowfish::*)(KivBasByteView, uint8_t*) const;

  explicit KivFmwBlowfishTransform(Direction direction) : direction_(direction) {}

 private:
  Direction direction_;
  KivFmwBlowfish blowfish_;
};

class KivFmwBlowfishCipher final : public KivFmwBlowfishTransform {
 public:
  KivFmwBlowfishCipher() : KivFmwBlowfishTransform(&KivFmwBlowfish::EncryptBuffer) {}
};

class KivFmwBlowfishDecipher final : public KivFmwBlowfishTransform {
 public:
  KivFmwBlowfishDecipher() : KivFmwBlowfishTransform(&KivFmwBlowfish::DecryptBuffer) {}
};
