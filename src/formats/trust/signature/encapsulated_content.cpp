/*
 * Finds out what kind of content a SignedData carries, and locates the node whose octets the
 * signer's digest covers. Validate must go in order: the content type is read first, FindKind
 * turns it into kind_, and only then is the second child fetched, because ChooseChildFactory picks
 * that child's wrapper by kind_. Later calls rely on the kind and on content_, which stays null
 * for plain data.
 */
#include "formats/trust/signature/encapsulated_content.h"

#include "formats/trust/signature/algorithms.h"
#include "formats/trust/signature/oids.h"

KivBasResult KivFmwPkcs7EncapsulatedContent::GetIndirectDigest(KivFmwAsn1AlgorithmIdentifier*& algorithm,
                                                               KivFmwAsn1OctetString*& digest) {
  // A trust list is decoded by the same class as indirect data, so the kind has to tell them
  // apart, not the class. For kIndirectData, LocateSpcContent has set content_ to that class, so
  // the cast below finds it.
  if (kind_ != KivFmwContentKind::kIndirectData) return BAS_E_NOT_FOUND;
  KivFmwPkcs7DigestInfo* info = nullptr;
  KIV_TRY(content_->As<KivFmwSpcIndirectDataContent>()->GetDigestInfo(info));
  return info->GetParts(algorithm, digest);
}

KivBasResult KivFmwPkcs7EncapsulatedContent::VerifyContentDigest(const KivFmwAsn1Node& digest,
                                                                 const KivFmwAsn1AlgorithmIdentifier& algorithm) {
  // Null for kData, where Validate returns before it locates anything.
  if (!content_) return BAS_E_INVALID_DATA;
  const EVP_MD* method = nullptr;
  KIV_TRY(KivFmwFindDigest(algorithm, FMW_W_MALFORMED_SIGNATURE, method));
  return KivFmwMatchDigestOfContent(digest, method, *content_);
}

KivBasResult KivFmwPkcs7EncapsulatedContent::ChooseChildFactory(uint64_t key, uint32_t index,
                                                                KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Oid, 0, KivFmwAsn1Oid::MakeWithOwnCopy},
      {kAsn1Context0, 1, KivFmwAsn1Make<KivFmwSpcContentWrapper>},
  };
  // By the time kind_ is kTstInfo, the content type at position 0 has been made, so this replaces
  // the rule for position 1.
  if (kind_ != KivFmwContentKind::kTstInfo) return ApplyRules(kRules, key, index, factory);
  factory = KivFmwAsn1Make<KivFmwTstContentWrapper>;
  return BAS_OK;
}

KivBasResult KivFmwPkcs7EncapsulatedContent::Validate() {
  KIV_TRY(GetChild(0, content_type_, FMW_W_MALFORMED_SIGNATURE));
  KIV_TRY(FindKind());
  if (kind_ == KivFmwContentKind::kData) return BAS_OK;
  return kind_ == KivFmwContentKind::kTstInfo ? LocateTstInfo() : LocateSpcContent();
}

KivBasResult KivFmwPkcs7EncapsulatedContent::FindKind() {
  static constexpr std::pair<KivBasByteView, KivFmwContentKind> kKinds[] = {
      {kOidSpcIndirectData, KivFmwContentKind::kIndirectData},
      {kOidTrustList, KivFmwContentKind::kTrustList},
      {kOidTstInfo, KivFmwContentKind::kTstInfo},
      {kOidData, KivFmwContentKind::kData},
  };
  KivBasByteView type;
  KIV_TRY(content_type_->GetContent(type));
  for (const auto& [oid, kind] : kKinds) {
    // A type that is not in the table leaves kind_ at kUnknown, which is refused below.
    if (type == oid) kind_ = kind;
  }
  return kind_ != KivFmwContentKind::kUnknown ? BAS_OK : FMW_W_MALFORMED_SIGNATURE;
}

KivBasResult KivFmwPkcs7EncapsulatedContent::LocateSpcContent() {
  KivFmwSpcContentWrapper* wrapper = nullptr;
  KivFmwSpcIndirectDataContent* content = nullptr;
  KIV_TRY(GetChild(1, wrapper, FMW_W_MALFORMED_SIGNATURE));
  KIV_TRY(wrapper->GetWrapped(content));
  content_ = content;
  return BAS_OK;
}

KivBasResult KivFmwPkcs7EncapsulatedContent::LocateTstInfo() {
  KivFmwTstContentWrapper* wrapper = nullptr;
  KivFmwAsn1EncapsulatingOctetString* content = nullptr;
  KIV_TRY(GetChild(1, wrapper, FMW_W_MALFORMED_SIGNATURE));
  KIV_TRY(wrapper->GetWrapped(content));
  // The digest covers the content octets of content_, so the choice of node matters. Here it is
  // the OCTET STRING: around a TSTInfo of 2 header and 10 content octets, all 12 are hashed. For
  // indirect data it is the SEQUENCE itself, and its own header is left out.
  content_ = content;
  return content->GetChild(0, tst_info_, FMW_W_MALFORMED_SIGNATURE);
}
