#pragma once

#include "formats/trust/signature/attributes.h"
#include "formats/trust/signature/certificate.h"

class KivFmwPkcs7SignedData;

// One signer's signature, or a time-stamp token, which stands where a countersigner's would. A token offers nothing but
// GetToken, and GetIssuerAndSerial tells the two apart.
class KivFmwPkcs7SignerInfo final : public KivFmwAsn1Node {
 public:
  // Signers may be nested this deep, by countersignatures and tokens. A time-stamped signature needs three levels.
  static constexpr uint32_t kMaxDepth = 8;
  static constexpr KivFmwAsn1Class kClass{
      .type = KivFmwAsn1Type::kSignerInfo, .key = kAsn1Sequence, .keeps_own_copy = true};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  // Each of these four may be null.
  KivFmwPkcs7SignedData* GetToken() const { return token_; }
  const KivFmwPkcs7IssuerAndSerial* GetIssuerAndSerial() const { return issuer_and_serial_; }
  const KivFmwSignedValues* GetSignedValues() const { return authenticated_ ? &authenticated_->values() : nullptr; }
  const KivFmwPkcs7UnauthenticatedAttribute* GetStamp() const {
    return unauthenticated_ ? &unauthenticated_->GetFirst() : nullptr;
  }

  KivFmwAsn1AlgorithmIdentifier& GetDigestAlgorithm() const { return *digest_algorithm_; }
  KivFmwAsn1OctetString& GetEncryptedDigest() const { return *encrypted_digest_; }

  // RSASSA-PKCS1-v1_5 over the authenticated attributes, which must be there.
  KivBasResult VerifySignature(const KivFmwX509Certificate& certificate) const;
  KivBasResult DecryptSignature(const KivFmwX509Certificate& certificate, KivBasMemoryStream& out) const;
  // Whether the messageDigest attribute is the digest of the node's content octets, which lie in memory.
  KivBasResult VerifyMessageDigest(KivFmwAsn1Node& content) const;

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivBasResult LocateToken();
  KivBasResult LocateSignerFields();
  KivBasResult HoldField(KivFmwAsn1Node& field);
  KivBasResult GetRsaKey(const KivFmwX509Certificate& certificate, EVP_PKEY*& key) const;
  KivBasResult DigestAttributes(const EVP_MD* algorithm, KivFmwDigestValue& value) const;

  bool is_token_ = false;
  KivFmwPkcs7SignedData* token_ = nullptr;
  KivFmwPkcs7IssuerAndSerial* issuer_and_serial_ = nullptr;
  KivFmwAsn1AlgorithmIdentifier* digest_algorithm_ = nullptr;
  KivFmwPkcs7AuthenticatedAttributes* authenticated_ = nullptr;
  KivFmwAsn1AlgorithmIdentifier* signature_algorithm_ = nullptr;
  KivFmwAsn1OctetString* encrypted_digest_ = nullptr;
  KivFmwPkcs7UnauthenticatedAttributes* unauthenticated_ = nullptr;
};

// A set that must hold exactly one signer.
class KivFmwPkcs7SignerInfos final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kSignerInfos, .key = kAsn1Set};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivFmwPkcs7SignerInfo& GetFirst() const { return *signer_; }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivFmwPkcs7SignerInfo* signer_ = nullptr;
};
