#pragma once

#include <openssl/types.h>

#include "base/containers/byte_view.h"

// A finished digest of any algorithm.
struct KivFmwDigestValue {
  static constexpr size_t kCapacity = 64;

  KivBasByteView Bytes() const { return {bytes, size}; }

  uint8_t bytes[kCapacity] = {};
  uint32_t size = 0;
};

// One computation by one of OpenSSL's digests, for one thread. What the library refuses is FMW_W_DIGEST_FAILED.
class KivFmwDigest {
 public:
  static KivBasResult Of(const EVP_MD* algorithm, KivBasByteView bytes, KivFmwDigestValue& value);

  KivFmwDigest() = default;
  KivFmwDigest(const KivFmwDigest&) = delete;
  KivFmwDigest& operator=(const KivFmwDigest&) = delete;
  ~KivFmwDigest();

  // A null algorithm gives FMW_W_UNKNOWN_DIGEST.
  KivBasResult Init(const EVP_MD* algorithm);
  KivBasResult Update(KivBasByteView bytes);
  KivBasResult Final(KivFmwDigestValue& value);

  EVP_MD_CTX* context() const { return context_; }

 private:
  EVP_MD_CTX* context_ = nullptr;
};
