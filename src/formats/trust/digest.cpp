#include "formats/trust/digest.h"

#include <openssl/evp.h>

#include "formats/trust/results.h"

static_assert(KivFmwDigestValue::kCapacity >= EVP_MAX_MD_SIZE);

KivBasResult KivFmwDigest::Of(const EVP_MD* algorithm, KivBasByteView bytes, KivFmwDigestValue& value) {
  KivFmwDigest digest;
  KIV_TRY(digest.Init(algorithm));
  KIV_TRY(digest.Update(bytes));
  return digest.Final(value);
}

KivFmwDigest::~KivFmwDigest() { EVP_MD_CTX_free(context_); }

KivBasResult KivFmwDigest::Init(const EVP_MD* algorithm) {
  if (!algorithm) return FMW_W_UNKNOWN_DIGEST;
  if (!context_) context_ = EVP_MD_CTX_new();
  if (!context_) return BAS_E_OUTOFMEMORY;
  return EVP_DigestInit_ex(context_, algorithm, nullptr) ? BAS_OK : FMW_W_DIGEST_FAILED;
}

KivBasResult KivFmwDigest::Update(KivBasByteView bytes) {
  return context_ && EVP_DigestUpdate(context_, bytes.Data(), bytes.Size()) ? BAS_OK : FMW_W_DIGEST_FAILED;
}

KivBasResult KivFmwDigest::Final(KivFmwDigestValue& value) {
  return context_ && EVP_DigestFinal_ex(context_, value.bytes, &value.size) ? BAS_OK : FMW_W_DIGEST_FAILED;
}
