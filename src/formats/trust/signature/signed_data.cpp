/*
 * Ties together the content, the signer and the certificates of one SignedData, and verifies them.
 * Validate collects the child nodes and FinalCheck builds the chains; no signature is checked
 * until a Verify method is called. The signer's signature is checked through its chain, then the
 * signed attributes are compared with the content. A stamp on the signer comes in two forms, a
 * countersignature that uses this object's certificates or a token that is a SignedData of its
 * own, and the code branches on that wherever a stamp is used.
 */
#include "formats/trust/signature/signed_data.h"

#include "formats/trust/signature/oids.h"

namespace {

enum SignedDataField : uint32_t { kVersion, kDigestAlgorithms, kContent, kFirstLooseField };

constexpr uint64_t kPkcs7Version = 1;
constexpr uint64_t kCmsVersion = 3;

KivBasResult VerifyWithChain(const KivFmwPkcs7SignerInfo& signer, const KivFmwCertificateChain& chain) {
  const KivFmwX509Certificate* certificate = nullptr;
  // An empty chain fails here, so `certificate` is set when it is dereferenced below.
  KIV_TRY(chain.VerifyChainSignatures(certificate));
  return signer.VerifySignature(*certificate);
}

KivBasResult ReadStampTime(const KivFmwPkcs7SignerInfo& stamp, uint64_t& file_time) {
  // A token states its time in the TSTInfo that it signs, a countersignature in its signed
  // signing-time attribute.
  if (const KivFmwPkcs7SignedData* const token = stamp.GetToken()) {
    const KivFmwTstInfo* const info = token->GetEncapsulatedContent().GetTstInfo();
    return info ? info->GetGenTime().GetFileTime(file_time) : FMW_W_MALFORMED_SIGNATURE;
  }
  const KivFmwSignedValues* const values = stamp.GetSignedValues();
  if (!values) return BAS_E_NOT_FOUND;
  if (!values->signing_time) return FMW_W_MALFORMED_SIGNATURE;
  return KivFmwAsn1UtcTimeToFileTime(*values->signing_time, file_time);
}

}  // namespace

KivBasResult KivFmwPkcs7SignedData::VerifySigner() const {
  KIV_TRY(VerifyWithChain(signer(), certificates_->GetSignerChain()));
  KIV_TRY(VerifyContentType());
  // No content node was located for plain data, so VerifyContentDigest could only answer
  // BAS_E_INVALID_DATA.
  if (content_->GetKind() == KivFmwContentKind::kData) return BAS_OK;
  const KivFmwAsn1Node* const digest = signer().GetSignedValues()->message_digest;
  return digest ? content_->VerifyContentDigest(*digest, signer().GetDigestAlgorithm()) : FMW_W_MALFORMED_SIGNATURE;
}

KivBasResult KivFmwPkcs7SignedData::VerifyCountersignature() const {
  if (!signer().GetStamp()) return BAS_OK;
  const KivFmwPkcs7SignerInfo& stamp = signer().GetStamp()->GetValue();
  // Both forms are bound to the signer's encrypted digest: a token by its imprint, a
  // countersignature by its message digest.
  if (stamp.GetToken()) return stamp.GetToken()->VerifyAsTokenOn(signer().GetEncryptedDigest());
  KIV_TRY(VerifyWithChain(stamp, certificates_->GetCountersignerChain()));
  return stamp.VerifyMessageDigest(signer().GetEncryptedDigest());
}

KivBasResult KivFmwPkcs7SignedData::DecryptSignerSignature(KivBasMemoryStream& out,
                                                           KivFmwAsn1AlgorithmIdentifier*& digest_algorithm) const {
  const KivFmwX509Certificate* certificate = nullptr;
  // Takes the signer's certificate without checking the chain; that is left to VerifySigner.
  KIV_TRY(certificates_->GetSignerChain().GetFirst(certificate));
  KIV_TRY(signer().DecryptSignature(*certificate, out));
  digest_algorithm = &signer().GetDigestAlgorithm();
  return BAS_OK;
}

KivBasResult KivFmwPkcs7SignedData::HasTimestamp(bool& has_timestamp) {
  has_timestamp = false;
  // Zero stands for no time found yet, so a time once read is kept and not decoded again. Reading
  // into a local keeps timestamp_ at zero when ReadStampTime fails.
  if (timestamp_ == 0 && signer().GetStamp()) {
    uint64_t file_time = 0;
    KIV_TRY(ReadStampTime(signer().GetStamp()->GetValue(), file_time));
    timestamp_ = file_time;
  }
  has_timestamp = timestamp_ != 0;
  return BAS_OK;
}

KivBasResult KivFmwPkcs7SignedData::GetTimestamp(uint64_t& file_time) const {
  if (timestamp_ == 0) return BAS_E_NOT_FOUND;
  file_time = timestamp_;
  return BAS_OK;
}

KivBasResult KivFmwPkcs7SignedData::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kFixedRules[] = {
      {kAsn1Integer, kVersion, KivFmwAsn1Make<KivFmwAsn1Integer>},
      {kAsn1Set, kDigestAlgorithms, KivFmwAsn1Make<KivFmwAsn1Set>},
      {kAsn1Sequence, kContent, KivFmwAsn1Make<KivFmwPkcs7EncapsulatedContent>},
  };
  static constexpr KivFmwAsn1ChildRule kLooseRules[] = {
      {kAsn1Context0, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwPkcs7Certificates>},
      {kAsn1Context1, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwAsn1Node>},  // Revocation lists.
      {kAsn1Set, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwPkcs7SignerInfos>},
  };
  // The first three fields have fixed positions. Later ones go by tag alone, since certificates
  // and revocation lists can be absent: the signer infos sit at index 4 after certificates only,
  // and at 5 after both.
  return ApplyRules(index < kFirstLooseField ? kFixedRules : kLooseRules, key, index, factory);
}

KivBasResult KivFmwPkcs7SignedData::Validate() {
  KIV_TRY(CheckVersion());
  KIV_TRY(GetChild(kContent, content_));
  KIV_TRY(ForEachChild(kFirstLooseField, [this](KivFmwAsn1Node& field) {
    field.StoreIfOfClass(certificates_);
    field.StoreIfOfClass(signer_infos_);
    return BAS_OK;
  }));
  return FinalCheck();
}

KivBasResult KivFmwPkcs7SignedData::CheckVersion() {
  KivFmwAsn1Integer* node = nullptr;
  KIV_TRY(GetChild(kVersion, node, FMW_W_MALFORMED_SIGNATURE));
  uint64_t version = 0;
  // More octets would shift the leading ones out: nine octets 01 00 00 00 00 00 00 00 01 would
  // come out as 1 and pass.
  if (node->GetContentLength() > sizeof(version)) return FMW_W_MALFORMED_SIGNATURE;
  KIV_TRY(node->ReadContent([&](KivBasByteView piece) {
    // `version` carries over from one piece to the next. Octets 01 03 give 1 << 8 | 3 = 259, which
    // is refused, and empty content gives 0, refused too.
    for (const uint8_t octet : piece) version = version << 8 | octet;
    return BAS_OK;
  }));
  return version == kPkcs7Version || version == kCmsVersion ? BAS_OK : FMW_W_MALFORMED_SIGNATURE;
}

KivBasResult KivFmwPkcs7SignedData::FinalCheck() {
  // Must come first, because signer() dereferences signer_infos_.
  if (!signer_infos_ || !certificates_) return FMW_W_MALFORMED_SIGNATURE;
  KIV_TRY(BuildChainOf(signer(), certificates_->GetSignerChain()));

  const KivFmwPkcs7UnauthenticatedAttribute* const stamp = signer().GetStamp();
  if (!stamp) return BAS_OK;
  KivFmwCertificateChain& chain = certificates_->GetCountersignerChain();
  if (stamp->GetKind() == KivFmwPkcs7UnauthenticatedAttribute::Kind::kCountersignature)
    return BuildChainOf(stamp->GetValue(), chain);
  const KivFmwPkcs7SignedData* const token = stamp->GetValue().GetToken();
  // A token brings its own certificates, and its signer chain serves as the countersigner chain
  // here.
  return token ? chain.Assign(token->certificates_->GetSignerChain()) : FMW_W_MALFORMED_SIGNATURE;
}

KivBasResult KivFmwPkcs7SignedData::BuildChainOf(const KivFmwPkcs7SignerInfo& signer,
                                                 KivFmwCertificateChain& chain) const {
  const KivFmwPkcs7IssuerAndSerial* const name = signer.GetIssuerAndSerial();
  // A signer whose certificate is not in the pool still gives BAS_OK and an empty chain. The
  // failure shows only when the first certificate is asked for.
  return name ? certificates_->BuildChain(*name, chain) : FMW_W_MALFORMED_SIGNATURE;
}

// The content's own label is not signed. Without this, the signature of any library would pass for a catalog.
KivBasResult KivFmwPkcs7SignedData::VerifyContentType() const {
  const KivFmwAsn1Node* const signed_type = signer().GetSignedValues()->content_type;
  bool equal = false;
  // A missing attribute leaves `equal` false and so counts as a mismatch.
  if (signed_type) KIV_TRY(signed_type->EqualsNode(content_->GetContentType(), equal));
  return equal ? BAS_OK : FMW_W_SIGNATURE_MISMATCH;
}

KivBasResult KivFmwPkcs7SignedData::VerifyAsTokenOn(KivFmwAsn1Node& signature) const {
  // The imprint counts only once the token's own signature is known to cover the TSTInfo that
  // holds it.
  KIV_TRY(VerifySigner());
  const KivFmwTstInfo* const info = content_->GetTstInfo();
  return info ? info->VerifyImprint(signature) : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwPkcs7SignedDataType::Validate() {
  bool equal = false;
  KIV_TRY(EqualsBytes(kOidSignedData, equal));
  return equal ? BAS_OK : FMW_W_MALFORMED_SIGNATURE;
}

KivBasResult KivFmwPkcs7ExplicitContent::ChooseChildFactory(uint64_t key, uint32_t index,
                                                            KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {{kAsn1Sequence, 0, KivFmwAsn1Make<KivFmwPkcs7SignedData>}};
  return ApplyRules(kRules, key, index, factory);
}
