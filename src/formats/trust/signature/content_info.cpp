/*
 * Forwards the questions of a signed-file reader to the SignedData inside the signature. Validate
 * parses the whole tree and sets signed_data_ as its last step; Close clears it again. That one
 * pointer therefore tells whether the object is usable, and the operations test it before they go
 * on. Chain queries pass through the certificates node, digest queries through the encapsulated
 * content, and the rest is answered by the SignedData itself.
 */
#include "formats/trust/signature/content_info.h"

#include "formats/trust/signature/signed_data.h"

void KivFmwPkcs7ContentInfo::Close() {
  // Points into the tree that the base class closes next, so it is cleared first. After this the
  // operations answer BAS_E_INVALID_DATA until another parse succeeds.
  signed_data_ = nullptr;
  KivFmwAsn1Node::Close();
}

KivBasResult KivFmwPkcs7ContentInfo::GetSignerChainLength(uint32_t& length) {
  if (!signed_data_) return BAS_E_INVALID_DATA;
  length = signed_data_->GetCertificates().GetSignerChain().Length();
  return BAS_OK;
}

KivBasResult KivFmwPkcs7ContentInfo::GetCountersignerChainLength(uint32_t& length) {
  if (!signed_data_) return BAS_E_INVALID_DATA;
  // Zero when the signature has no stamp, since FinalCheck then leaves this chain empty. That is a
  // success, not an error.
  length = signed_data_->GetCertificates().GetCountersignerChain().Length();
  return BAS_OK;
}

KivBasResult KivFmwPkcs7ContentInfo::GetSignerCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                                              const KivFmwCertificateInfo*& info) {
  // Two failures stay apart here: BAS_E_INVALID_DATA means that nothing was parsed,
  // BAS_E_NOT_FOUND that the index is not below the chain's length.
  if (!signed_data_) return BAS_E_INVALID_DATA;
  return signed_data_->GetCertificates().GetSignerChain().GetCertificateInfo(index, kind, info);
}

KivBasResult KivFmwPkcs7ContentInfo::GetCountersignerCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                                                     const KivFmwCertificateInfo*& info) {
  if (!signed_data_) return BAS_E_INVALID_DATA;
  return signed_data_->GetCertificates().GetCountersignerChain().GetCertificateInfo(index, kind, info);
}

KivBasResult KivFmwPkcs7ContentInfo::VerifySigner() {
  return signed_data_ ? signed_data_->VerifySigner() : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwPkcs7ContentInfo::VerifyCountersignature() {
  return signed_data_ ? signed_data_->VerifyCountersignature() : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwPkcs7ContentInfo::DecryptSignerSignature(KivBasMemoryStream& out,
                                                            KivFmwAsn1AlgorithmIdentifier*& digest_algorithm) {
  return signed_data_ ? signed_data_->DecryptSignerSignature(out, digest_algorithm) : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwPkcs7ContentInfo::HasTimestamp(bool& has_timestamp) {
  return signed_data_ ? signed_data_->HasTimestamp(has_timestamp) : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwPkcs7ContentInfo::GetTimestamp(uint64_t& file_time) {
  return signed_data_ ? signed_data_->GetTimestamp(file_time) : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwPkcs7ContentInfo::GetIndirectDigest(KivFmwAsn1AlgorithmIdentifier*& algorithm,
                                                       KivFmwAsn1OctetString*& digest) {
  if (!signed_data_) return BAS_E_INVALID_DATA;
  return signed_data_->GetEncapsulatedContent().GetIndirectDigest(algorithm, digest);
}

KivBasResult KivFmwPkcs7ContentInfo::CopyIndirectDigest(KivBasMemoryStream& algorithm_out,
                                                        KivBasMemoryStream& digest_out) {
  KivFmwAsn1AlgorithmIdentifier* algorithm = nullptr;
  KivFmwAsn1OctetString* digest = nullptr;
  // Also covers the unparsed state, so no test of signed_data_ is needed here. The algorithm is
  // written first; if copying the digest then fails, algorithm_out has already been filled.
  KIV_TRY(GetIndirectDigest(algorithm, digest));
  KIV_TRY(algorithm->CopyAlgorithm(algorithm_out));
  return KivFmwAsn1CopyContent(*digest, digest_out);
}

KivBasResult KivFmwPkcs7ContentInfo::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Oid, 0, KivFmwAsn1Make<KivFmwPkcs7SignedDataType>},
      {kAsn1Context0, 1, KivFmwAsn1Make<KivFmwPkcs7ExplicitContent>},
  };
  return ApplyRules(kRules, key, index, factory);
}

KivBasResult KivFmwPkcs7ContentInfo::Validate() {
  KivFmwPkcs7ExplicitContent* content = nullptr;
  KIV_TRY(GetChild(1, content));
  // GetSignedData dereferences a pointer that KivFmwPkcs7ExplicitContent sets in its own Validate,
  // so the children must be parsed before it is called. If parsing fails, signed_data_ is not
  // assigned.
  KIV_TRY(ParseAllChildren());
  signed_data_ = &content->GetSignedData();
  return BAS_OK;
}
