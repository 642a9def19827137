/*
 * Decodes the contents that a signature can cover, and checks the imprint of a time-stamp. The
 * ChooseChildFactory methods map a child's tag and position to the class that decodes it.
 * KivFmwPkcs7DigestInfo serves both the indirect data of a file and the TSTInfo, since each holds
 * an algorithm followed by a digest. VerifyImprint works on nodes that Validate has looked up, so
 * it needs a validated TSTInfo.
 */
#include "formats/trust/signature/content.h"

#include "formats/trust/signature/algorithms.h"

namespace {

// The values are the positions of the fields in the SEQUENCE. The rules and the GetChild calls
// both use them, so their order must stay.
enum TstField : uint32_t { kVersion, kPolicy, kMessageImprint, kSerialNumber, kGenTime };

}  // namespace

KivBasResult KivFmwPkcs7DigestInfo::GetParts(KivFmwAsn1AlgorithmIdentifier*& algorithm,
                                             KivFmwAsn1OctetString*& digest) {
  KIV_TRY(GetChild(0, algorithm));
  return GetChild(1, digest);
}

KivBasResult KivFmwPkcs7DigestInfo::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Sequence, 0, KivFmwAsn1Make<KivFmwAsn1AlgorithmIdentifier>},
      {kAsn1OctetString, 1, KivFmwAsn1Make<KivFmwAsn1OctetString>},
  };
  return ApplyRules(kRules, key, index, factory, BAS_OK);
}

KivBasResult KivFmwSpcIndirectDataContent::ChooseChildFactory(uint64_t key, uint32_t index,
                                                              KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {{kAsn1Sequence, 1, KivFmwAsn1Make<KivFmwPkcs7DigestInfo>}};
  return ApplyRules(kRules, key, index, factory, BAS_OK);
}

KivBasResult KivFmwTstInfo::VerifyImprint(KivFmwAsn1Node& stamped) const {
  KivFmwAsn1AlgorithmIdentifier* algorithm = nullptr;
  KivFmwAsn1OctetString* imprint = nullptr;
  KIV_TRY(message_imprint_->GetParts(algorithm, imprint));
  // An empty imprint or empty stamped content is refused before any digest is computed.
  if (imprint->GetContentLength() == 0 || stamped.GetContentLength() == 0) return BAS_E_INVALID_DATA;
  const EVP_MD* digest = nullptr;
  KIV_TRY(KivFmwFindDigest(*algorithm, FMW_W_BAD_ALGORITHM, digest));
  // For a token on a signature, `stamped` is the signer's encrypted digest. Its content octets are
  // hashed with the imprint's own algorithm and compared with the imprint.
  return KivFmwMatchDigestOfContent(*imprint, digest, stamped);
}

KivBasResult KivFmwTstInfo::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Integer, kVersion, KivFmwAsn1Make<KivFmwAsn1Integer>},
      {kAsn1Oid, kPolicy, KivFmwAsn1Make<KivFmwAsn1Oid>},
      {kAsn1Sequence, kMessageImprint, KivFmwAsn1Make<KivFmwPkcs7DigestInfo>},
      {kAsn1Integer, kSerialNumber, KivFmwAsn1Make<KivFmwAsn1Integer>},
      {kAsn1GeneralizedTime, kGenTime, KivFmwAsn1Make<KivFmwAsn1GeneralizedTime>},
  };
  return ApplyRules(kRules, key, index, factory);
}

KivBasResult KivFmwTstInfo::Validate() {
  // VerifyImprint and GetGenTime dereference these two pointers without a test, so they may be
  // called only after this has succeeded.
  KIV_TRY(GetChild(kMessageImprint, message_imprint_));
  return GetChild(kGenTime, gen_time_);
}

KivBasResult KivFmwAsn1EncapsulatingOctetString::ChooseChildFactory(uint64_t key, uint32_t index,
                                                                    KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {{kAsn1Sequence, 0, KivFmwAsn1Make<KivFmwTstInfo>}};
  return ApplyRules(kRules, key, index, factory, BAS_OK);
}
