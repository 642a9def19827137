/*
 * Reads the signed part of an X.509 certificate as far as its public key, and the issuer and
 * serial number by which a signer names a certificate. ChooseChildFactory gives each child a class
 * by tag and position; Validate then stores the pointers that the getters and comparisons
 * dereference, so a node must be validated before it is used. The optional version is noted in
 * has_version_ during the parse, and both methods correct their positions by it.
 */
#include "formats/trust/signature/tbs_certificate.h"

namespace {

// The positions in a certificate without a version. A version moves them all up by one.
enum TbsField : uint32_t { kSerialNumber, kSignatureAlgorithm, kIssuer, kValidity, kSubject, kPublicKey };

}  // namespace

KivBasResult KivFmwX509SubjectPublicKeyInfo::GetPublicKey(EVP_PKEY*& key, KivBasResult unusable) {
  // OpenSSL decodes the element on the first call only. A failed decode leaves decoded_ empty, so
  // the next call tries again.
  if (!decoded_) {
    KivBasByteView der;
    KIV_TRY(GetEncoding(der));
    decoded_ = KivFmwDecodeDer(d2i_X509_PUBKEY, der);
    if (!decoded_) return FMW_W_MALFORMED_SIGNATURE;
  }
  key = X509_PUBKEY_get0(decoded_.Get());
  return key ? BAS_OK : unusable;
}

KivBasResult KivFmwPkcs7IssuerAndSerial::ChooseChildFactory(uint64_t key, uint32_t index,
                                                            KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Sequence, 0, KivFmwAsn1Make<KivFmwAsn1Name>},
      {kAsn1Integer, 1, KivFmwAsn1Make<KivFmwAsn1SerialNumber>},
  };
  return ApplyRules(kRules, key, index, factory);
}

KivBasResult KivFmwPkcs7IssuerAndSerial::Validate() {
  KIV_TRY(GetChild(0, issuer_));
  return GetChild(1, serial_number_);
}

KivBasResult KivFmwX509TbsCertificate::MatchesIssuerAndSerial(const KivFmwPkcs7IssuerAndSerial& wanted,
                                                              bool& matches) const {
  KIV_TRY(serial_number_->EqualsNode(wanted.GetSerialNumber(), matches));
  // A different serial number settles the answer, with `matches` already false. The names are
  // compared only when the serial numbers agree.
  return matches ? issuer_->EqualsNode(wanted.GetIssuer(), matches) : BAS_OK;
}

KivBasResult KivFmwX509TbsCertificate::ChooseChildFactory(uint64_t key, uint32_t index,
                                                          KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Integer, kSerialNumber, KivFmwAsn1Make<KivFmwAsn1SerialNumber>},
      {kAsn1Sequence, kSignatureAlgorithm, KivFmwAsn1Make<KivFmwAsn1AlgorithmIdentifier>},
      {kAsn1Sequence, kIssuer, KivFmwAsn1Make<KivFmwAsn1Name>},
      {kAsn1Sequence, kValidity, KivFmwAsn1Make<KivFmwX509Validity>},
      {kAsn1Sequence, kSubject, KivFmwAsn1Make<KivFmwAsn1Name>},
      {kAsn1Sequence, kPublicKey, KivFmwAsn1Make<KivFmwX509SubjectPublicKeyInfo>},
  };
  if (index == 0 && key == kAsn1Context0) {
    has_version_ = true;
    factory = KivFmwAsn1Make<KivFmwAsn1Explicit0>;
    return BAS_OK;
  }
  // Unique identifiers and extensions.
  if (has_version_ && key >= kAsn1Context1 && key <= kAsn1Context3) return BAS_OK;
  // With a version in front, the subject comes at index 5 and is looked up as 4, which is
  // kSubject.
  return ApplyRules(kRules, key, has_version_ ? index - 1 : index, factory, FMW_W_BAD_CERTIFICATE);
}

KivBasResult KivFmwX509TbsCertificate::Validate() {
  KivFmwAsn1Node* first_child = nullptr;
  // Child 0 has to be classified first: it settles has_version_, from which `field` works out
  // every index below.
  KIV_TRY(GetChild(0, first_child, FMW_W_BAD_CERTIFICATE));

  const auto field = [this](TbsField position, auto*& node) {
    return GetChild(has_version_ ? position + 1 : position, node, FMW_W_MALFORMED_SIGNATURE);
  };
  KivFmwAsn1AlgorithmIdentifier* algorithm = nullptr;
  KivFmwX509Validity* validity = nullptr;
  KIV_TRY(field(kSerialNumber, serial_number_));
  KIV_TRY(field(kSignatureAlgorithm, algorithm));
  KIV_TRY(field(kIssuer, issuer_));
  KIV_TRY(field(kValidity, validity));
  KIV_TRY(field(kSubject, subject_));
  KIV_TRY(field(kPublicKey, public_key_));
  // This compares names only and does not show that the certificate was signed with its own key.
  return issuer_->EqualsNode(*subject_, self_issued_);
}
