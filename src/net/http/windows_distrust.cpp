#include "net/http/windows_distrust.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "base/hash/sha1.h"
#include "base/native/windows.h"
#include "system/process/system_entry_point.h"

// These need Windows' headers before them.
#include <wincrypt.h>

namespace {

constexpr wchar_t kLibrary[] = L"crypt32.dll";
constinit KivBasSystemEntryPoint<decltype(::CertOpenStore)> open_store(kLibrary, "CertOpenStore");
constinit KivBasSystemEntryPoint<decltype(::CertCloseStore)> close_store(kLibrary, "CertCloseStore");
constinit KivBasSystemEntryPoint<decltype(::CertFindCertificateInStore)> find_certificate(kLibrary,
                                                                                          "CertFindCertificateInStore");
constinit KivBasSystemEntryPoint<decltype(::CertFreeCertificateContext)> free_certificate(kLibrary,
                                                                                          "CertFreeCertificateContext");

constexpr DWORD kDistrustingStores[] = {CERT_SYSTEM_STORE_LOCAL_MACHINE, CERT_SYSTEM_STORE_CURRENT_USER};

// A store holds a certificate when it holds one of the same SHA-1 digest, which is how Windows names them too.
bool HoldsCertificate(DWORD location, CRYPT_HASH_BLOB& digest) {
  const auto open = open_store.Get();
  const auto close = close_store.Get();
  const auto find = find_certificate.Get();
  const auto release = free_certificate.Get();
  if (!open || !close || !find || !release) return true;
  HCERTSTORE store = open(CERT_STORE_PROV_SYSTEM_W, 0, 0, location | CERT_STORE_READONLY_FLAG, L"Disallowed");
  if (!store) return GetLastError() != ERROR_FILE_NOT_FOUND;  // A store that was never made holds nothing.
  const CERT_CONTEXT* found = find(store, X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &digest, nullptr);
  if (found) release(found);
  close(store, 0);
  return found != nullptr;
}

bool HoldsDistrusted(STACK_OF(X509) * chain) {
  for (int index = 0; index < sk_X509_num(chain); ++index) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(sk_X509_value(chain, index), &der);
    if (length <= 0) return true;
    const bool distrusted = KivFmwHttpIsDistrustedByWindows({der, static_cast<size_t>(length)});
    OPENSSL_free(der);
    if (distrusted) return true;
  }
  return false;
}

// OpenSSL asks once for each certificate of the chain, from its anchor down; by the last, the server's own, the chain
// is whole.
int VerifyNotDistrusted(int verified, X509_STORE_CTX* context) {
  if (!verified || X509_STORE_CTX_get_error_depth(context) != 0) return verified;
  if (!HoldsDistrusted(X509_STORE_CTX_get0_chain(context))) return 1;
  X509_STORE_CTX_set_error(context, X509_V_ERR_CERT_REJECTED);
  return 0;
}

}  // namespace

bool KivFmwHttpIsDistrustedByWindows(std::span<const uint8_t> certificate) {
  uint8_t digest[KivBasSha1Hash::kDigestSize];
  KivBasSha1Hash hash;
  if (Failed(hash.Update(certificate.data(), static_cast<uint32_t>(certificate.size()))) ||
      Failed(hash.Final(digest, sizeof(digest))))
    return true;
  CRYPT_HASH_BLOB blob{sizeof(digest), digest};
  for (const DWORD location : kDistrustingStores)
    if (HoldsCertificate(location, blob)) return true;
  return false;
}

CURLcode KivFmwHttpRefuseDistrustedChains(CURL* /*easy*/, void* ssl_context, void* /*unused*/) {
  auto* const context = static_cast<SSL_CTX*>(ssl_context);
  SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), &VerifyNotDistrusted);
  return CURLE_OK;
}
