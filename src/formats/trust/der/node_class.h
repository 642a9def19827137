#pragma once

#include "formats/trust/der/header.h"

enum class KivFmwAsn1Type : uint32_t {
  kPlain,
  kOid,
  kInteger,
  kBitString,
  kOctetString,
  kGeneralizedTime,
  kAlgorithmIdentifier,
  kSet,
  kCertificates,
  kUnsupportedCertificate,
  kCertificate,
  kTbsCertificate,
  kExplicit0,
  kName,
  kValidity,
  kSubjectPublicKeyInfo,
  kSerialNumber,
  kIssuerAndSerial,
  kContentInfo,
  kSignedDataType,
  kExplicitContent,
  kSignedData,
  kEncapsulatedContent,
  kSpcContentWrapper,
  kTstContentWrapper,
  kSpcIndirectDataContent,
  kTstInfo,
  kEncapsulatingOctetString,
  kDigestInfo,
  kSignerInfos,
  kAttributes,
  kAttribute,
  kAuthenticatedAttributes,
  kUnauthenticatedAttributes,
  kSignerInfo,
  kUnauthenticatedAttribute,
};

// What all nodes of one class have in common. Each class states its own as `kClass`.
struct KivFmwAsn1Class {
  KivFmwAsn1Type type = KivFmwAsn1Type::kPlain;
  // An element with another identifier is refused.
  KivFmwAsn1Key key = kAsn1AnyKey;
  // The element is copied into memory as it is parsed, and with it everything below it.
  bool keeps_own_copy = false;
  KivFmwAsn1Type base = KivFmwAsn1Type::kPlain;
};
