/*
 * Gives OpenSSL objects an owner that releases them with the matching function, and decodes DER
 * into such owners.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "base/containers/byte_view.h"
#include "base/object/owner_ptr.h"

struct KivFmwFreeOpenSslObject {
  // Each type has its own release function, so a new type needs an overload here before
  // KivFmwOpenSslPtr can hold it.
  void operator()(ASN1_STRING* object) const { ASN1_STRING_free(object); }
  void operator()(BIO* object) const { BIO_free(object); }
  void operator()(EVP_PKEY* object) const { EVP_PKEY_free(object); }
  void operator()(EVP_PKEY_CTX* object) const { EVP_PKEY_CTX_free(object); }
  void operator()(X509* object) const { X509_free(object); }
  void operator()(X509_ALGOR* object) const { X509_ALGOR_free(object); }
  void operator()(X509_NAME* object) const { X509_NAME_free(object); }
  void operator()(X509_PUBKEY* object) const { X509_PUBKEY_free(object); }
};

template <typename Object>
using KivFmwOpenSslPtr = KivBasOwnerPtr<Object, KivFmwFreeOpenSslObject>;

// Runs one of the library's d2i functions. Null when the bytes are not what it expects.
template <typename Object>
KivFmwOpenSslPtr<Object> KivFmwDecodeDer(Object* (*decode)(Object**, const unsigned char**, long), KivBasByteView der) {
  const uint8_t* next = der.Data();
  // The null first argument makes the function allocate a new object, which the pointer then owns.
  // It advances `next`, hence the local copy.
  return KivFmwOpenSslPtr<Object>(decode(nullptr, &next, static_cast<long>(der.Size())));
}
