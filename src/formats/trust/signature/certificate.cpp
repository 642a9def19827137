#include "formats/trust/signature/certificate.h"

#include "base/hash/sha256.h"
#include "formats/trust/signature/algorithms.h"
#include "formats/trust/signature/certificate_text.h"

KivBasResult KivFmwX509Certificate::VerifySignature(const KivFmwX509Certificate& issuer) {
  KivBasByteView der;
  KIV_TRY(signature_value_->GetEncoding(der));
  const auto signature = KivFmwDecodeDer(d2i_ASN1_BIT_STRING, der);
  if (!signature) return FMW_W_MALFORMED_SIGNATURE;
  EVP_PKEY* key = nullptr;
  KIV_TRY(issuer.GetTbs().GetSubjectPublicKeyInfo().GetPublicKey(key, FMW_W_MALFORMED_SIGNATURE));

  KivFmwDigest digest;
  KIV_TRY(StartSignatureDigest(digest));
  KIV_TRY(tbs_->GetEncoding(der));
  KIV_TRY(digest.Update(der));
  const uint8_t* const value = ASN1_STRING_get0_data(signature.Get());
  const int length = ASN1_STRING_length(signature.Get());
  if (EVP_VerifyFinal(digest.context(), value, length, key) <= 0) return FMW_W_SIGNATURE_MISMATCH;
  verified_ = true;
  return BAS_OK;
}

KivBasResult KivFmwX509Certificate::GetCertificateInfo(KivFmwCertificateInfoKind kind,
                                                       const KivFmwCertificateInfo*& info) {
  size_t index = 0;
  while (index < records_.Size() && records_[index]->kind != kind) ++index;
  if (index == records_.Size()) {
    KivBasOwnerPtr<KivFmwCertificateInfo> record;
    KIV_TRY(record.Create());
    record->kind = kind;
    KIV_TRY(Describe(*record));
    KIV_TRY(records_.PushBack(std::move(record)));
  }
  records_[index]->verified = verified_;
  info = records_[index].Get();
  return BAS_OK;
}

KivBasResult KivFmwX509Certificate::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Sequence, 0, KivFmwAsn1Make<KivFmwX509TbsCertificate>},
      {kAsn1Sequence, 1, KivFmwAsn1Make<KivFmwAsn1AlgorithmIdentifier>},
      {kAsn1BitString, 2, KivFmwAsn1Make<KivFmwAsn1BitString>},
  };
  return ApplyRules(kRules, key, index, factory);
}

KivBasResult KivFmwX509Certificate::Validate() {
  KIV_TRY(GetChild(0, tbs_));
  KIV_TRY(GetChild(1, signature_algorithm_, FMW_W_MALFORMED_SIGNATURE));
  return GetChild(2, signature_value_, FMW_W_MALFORMED_SIGNATURE);
}

KivBasResult KivFmwX509Certificate::StartSignatureDigest(KivFmwDigest& digest) const {
  int signature_nid = NID_undef;
  KIV_TRY(KivFmwGetAlgorithmNid(*signature_algorithm_, FMW_W_MALFORMED_SIGNATURE, signature_nid));
  int digest_nid = NID_undef;
  if (!OBJ_find_sigid_algs(signature_nid, &digest_nid, nullptr) || digest_nid == NID_undef) return FMW_W_UNKNOWN_DIGEST;
  return Succeeded(digest.Init(EVP_get_digestbynid(digest_nid))) ? BAS_OK : FMW_W_UNKNOWN_DIGEST;
}

KivBasResult KivFmwX509Certificate::Describe(KivFmwCertificateInfo& info) const {
  switch (info.kind) {
    case KivFmwCertificateInfoKind::kStatus:
      return BAS_OK;
    case KivFmwCertificateInfoKind::kDigest:
      return ComputeDigest(info);
    case KivFmwCertificateInfoKind::kText:
      return DescribeInText(info);
    case KivFmwCertificateInfoKind::kEncoding:
      return GetEncoding(info.encoding);
  }
  return BAS_E_INVALIDARG;
}

KivBasResult KivFmwX509Certificate::DescribeInText(KivFmwCertificateInfo& info) const {
  KivBasByteView der;
  KIV_TRY(tbs_->GetIssuer().GetEncoding(der));
  KIV_TRY(KivFmwNameToText(der, info.issuer));
  KIV_TRY(tbs_->GetSubject().GetEncoding(der));
  KIV_TRY(KivFmwNameToText(der, info.subject));
  KIV_TRY(tbs_->GetSerialNumber().GetEncoding(der));
  return KivFmwSerialToText(der, info.serial_number);
}

KivBasResult KivFmwX509Certificate::ComputeDigest(KivFmwCertificateInfo& info) const {
  KivBasByteView der;
  KIV_TRY(GetEncoding(der));
  KivBasSha256Hash hash;
  KIV_TRY(hash.Update(der));
  return hash.Final(info.digest, sizeof(info.digest));
}
