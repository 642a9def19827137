#include "formats/trust/readers/signed_file_reader.h"

#include "formats/trust/signature/algorithms.h"

KivBasResult KivFmwSignedFileReader::Open() {
  if (!open_) KIV_TRY(LocateSignature());
  open_ = true;
  return BAS_OK;
}

KivBasResult KivFmwSignedFileReader::CheckIntegrity() {
  KIV_TRY(RequireSignature());
  if (!integrity_) integrity_ = CheckSignatureAndContent();
  return *integrity_;
}

KivBasResult KivFmwSignedFileReader::GetSignerChainLength(uint32_t& length) {
  KIV_TRY(RequireSignature());
  return signature_->GetSignerChainLength(length);
}

KivBasResult KivFmwSignedFileReader::GetCountersignerChainLength(uint32_t& length) {
  KIV_TRY(RequireSignature());
  return signature_->GetCountersignerChainLength(length);
}

KivBasResult KivFmwSignedFileReader::GetSignerCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                                              const KivFmwCertificateInfo*& info) {
  KIV_TRY(RequireSignature());
  return signature_->GetSignerCertificateInfo(index, kind, info);
}

KivBasResult KivFmwSignedFileReader::GetCountersignerCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                                                     const KivFmwCertificateInfo*& info) {
  KIV_TRY(RequireSignature());
  return signature_->GetCountersignerCertificateInfo(index, kind, info);
}

bool KivFmwSignedFileReader::HasTimestamp() {
  bool has_timestamp = false;
  return IsSigned() && Succeeded(signature_->HasTimestamp(has_timestamp)) && has_timestamp;
}

KivBasResult KivFmwSignedFileReader::GetTimestamp(uint64_t& file_time) {
  return IsSigned() ? signature_->GetTimestamp(file_time) : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivFmwSignedFileReader::CopyIndirectDigest(KivBasMemoryStream& algorithm_out,
                                                        KivBasMemoryStream& digest_out) {
  return signature_ ? signature_->CopyIndirectDigest(algorithm_out, digest_out) : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwSignedFileReader::ComputeFileDigest(KivBasByteView& digest) {
  KIV_TRY(RequireSignature());
  if (!file_digest_) {
    KivFmwAsn1AlgorithmIdentifier* identifier = nullptr;
    KivFmwAsn1OctetString* signed_digest = nullptr;
    KIV_TRY(signature_->GetIndirectDigest(identifier, signed_digest));
    const EVP_MD* algorithm = nullptr;
    if (Failed(KivFmwFindDigest(*identifier, unknown_digest_, algorithm))) return unknown_digest_;

    KivFmwDigest computation;
    KivFmwDigestValue value;
    KIV_TRY(computation.Init(algorithm));
    KIV_TRY(DigestContent(computation));
    KIV_TRY(computation.Final(value));
    file_digest_ = value;
  }
  digest = file_digest_->Bytes();
  return BAS_OK;
}

KivBasResult KivFmwSignedFileReader::ContainsPayload(std::span<const KivFmwPayloadType>, KivFmwHeaderRule,
                                                     bool& contains) {
  contains = false;
  return BAS_OK;
}

KivBasResult KivFmwSignedFileReader::CheckContent() {
  KivBasByteView computed;
  KIV_TRY(ComputeFileDigest(computed));
  KivFmwAsn1AlgorithmIdentifier* identifier = nullptr;
  KivFmwAsn1OctetString* signed_digest = nullptr;
  KIV_TRY(signature_->GetIndirectDigest(identifier, signed_digest));
  return KivFmwMatchDigest(*signed_digest, computed);
}

KivBasResult KivFmwSignedFileReader::ParseSignature(KivBasSeekableStream& stream, uint64_t offset) {
  KivBasOwnerPtr<KivFmwPkcs7ContentInfo> signature;
  KIV_TRY(signature.Create(stream, offset));
  KIV_TRY(signature->ParseAtViewChecked());
  signature_ = std::move(signature);
  return BAS_OK;
}

KivBasResult KivFmwSignedFileReader::RequireSignature() const {
  if (!open_) return BAS_E_NOT_INITIALIZED;
  return signature_ ? BAS_OK : FMW_W_NOT_SIGNED;
}

KivBasResult KivFmwSignedFileReader::CheckSignatureAndContent() {
  KIV_TRY(signature_->VerifyCountersignature());
  KIV_TRY(signature_->VerifySigner());
  return CheckContent();
}
