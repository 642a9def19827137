/*
 * Node classes for the parts of a certificate that are needed to match it to a signer and to use
 * its key. A signer's KivFmwPkcs7IssuerAndSerial goes to MatchesIssuerAndSerial of a
 * KivFmwX509TbsCertificate, whose GetSubjectPublicKeyInfo then leads to the key. The getters that
 * return references dereference pointers filled in by Validate, so they may be called only on a
 * validated node.
 */
#pragma once

#include "formats/trust/der/primitives.h"
#include "formats/trust/signature/openssl_objects.h"

using KivFmwX509Validity = KivFmwAsn1Leaf<KivFmwAsn1Type::kValidity, kAsn1Sequence, true>;

// Chooses no classes for its children, because OpenSSL is given the encoding of the whole element.
class KivFmwX509SubjectPublicKeyInfo final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{
      .type = KivFmwAsn1Type::kSubjectPublicKeyInfo, .key = kAsn1Sequence, .keeps_own_copy = true};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  // The key stays the node's. Answers `unusable` when the element decodes but the library makes no key of it.
  KivBasResult GetPublicKey(EVP_PKEY*& key, KivBasResult unusable);

 private:
  // Filled on demand and without a lock, so a first call of GetPublicKey must not overlap another
  // call.
  KivFmwOpenSslPtr<X509_PUBKEY> decoded_;
};

// How a signer names its certificate.
class KivFmwPkcs7IssuerAndSerial final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{
      .type = KivFmwAsn1Type::kIssuerAndSerial, .key = kAsn1Sequence, .keeps_own_copy = true};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  const KivFmwAsn1Name& GetIssuer() const { return *issuer_; }
  const KivFmwAsn1SerialNumber& GetSerialNumber() const { return *serial_number_; }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivFmwAsn1Name* issuer_ = nullptr;
  KivFmwAsn1SerialNumber* serial_number_ = nullptr;
};

// The signed part of a certificate, up to its key: extensions are never decoded. Names are equal only when their
// octets are.
class KivFmwX509TbsCertificate final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kTbsCertificate, .key = kAsn1Sequence};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  const KivFmwAsn1SerialNumber& GetSerialNumber() const { return *serial_number_; }
  const KivFmwAsn1Name& GetIssuer() const { return *issuer_; }
  const KivFmwAsn1Name& GetSubject() const { return *subject_; }
  KivFmwX509SubjectPublicKeyInfo& GetSubjectPublicKeyInfo() const { return *public_key_; }
  bool IsSelfIssued() const { return self_issued_; }

  // BAS_OK says only that the comparison could be made; the answer is in `matches`.
  KivBasResult MatchesIssuerAndSerial(const KivFmwPkcs7IssuerAndSerial& wanted, bool& matches) const;
  KivBasResult SubjectEquals(const KivFmwAsn1Name& name, bool& equal) const {
    return subject_->EqualsNode(name, equal);
  }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  // Set while the children are parsed, when an explicit [0] stands at index 0.
  bool has_version_ = false;
  // Worked out at the end of Validate and false until then.
  bool self_issued_ = false;
  KivFmwAsn1SerialNumber* serial_number_ = nullptr;
  KivFmwAsn1Name* issuer_ = nullptr;
  KivFmwAsn1Name* subject_ = nullptr;
  KivFmwX509SubjectPublicKeyInfo* public_key_ = nullptr;
};
