#pragma once

#include "base/containers/byte_view.h"
#include "base/text/string.h"

enum class KivFmwCertificateInfoKind : uint32_t { kStatus = 0, kDigest = 1, kText = 2, kEncoding = 4 };

// What is known of one certificate of a signature. The record belongs to the signature's tree.
struct KivFmwCertificateInfo {
  static constexpr size_t kDigestSize = 32;

  KivFmwCertificateInfoKind kind = KivFmwCertificateInfoKind::kStatus;
  // Its issuer's signature on it has been checked. That says nothing of trust.
  bool verified = false;

  // kDigest: SHA-256 of the whole encoding.
  uint8_t digest[kDigestSize] = {};

  // kText.
  KivBasString issuer;
  KivBasString subject;
  KivBasString serial_number;

  // kEncoding: the certificate as DER.
  KivBasByteView encoding;
};
