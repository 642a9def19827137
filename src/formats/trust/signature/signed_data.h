/*
 * Declares the node at the centre of a signature's tree, with the two small nodes that lead to it:
 * the content type that must match and the explicit tag. Each Validate runs during parsing and
 * fills or checks what the accessors later hand out as plain references. The accessors do not test
 * for null, so they may be used only on a node whose validation has succeeded.
 */
#pragma once

#include "formats/trust/signature/certificates.h"
#include "formats/trust/signature/encapsulated_content.h"
#include "formats/trust/signature/signer_info.h"

// A content, its one signer and their certificates: the signature of a file, or a time-stamp token on one.
// KivFmwPkcs7ContentInfo describes the operations.
class KivFmwPkcs7SignedData final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kSignedData};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivFmwPkcs7EncapsulatedContent& GetEncapsulatedContent() const { return *content_; }
  KivFmwPkcs7Certificates& GetCertificates() const { return *certificates_; }

  KivBasResult VerifySigner() const;
  KivBasResult VerifyCountersignature() const;
  KivBasResult DecryptSignerSignature(KivBasMemoryStream& out, KivFmwAsn1AlgorithmIdentifier*& digest_algorithm) const;
  // Not const, because it stores the time that it finds. GetTimestamp only reads that store, so
  // this has to be called first.
  KivBasResult HasTimestamp(bool& has_timestamp);
  KivBasResult GetTimestamp(uint64_t& file_time) const;

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivBasResult CheckVersion();
  KivBasResult FinalCheck();
  // Although const, it takes certificates out of the pool behind certificates_. A second call for
  // the same signer would no longer find the certificate used by the first.
  KivBasResult BuildChainOf(const KivFmwPkcs7SignerInfo& signer, KivFmwCertificateChain& chain) const;
  KivBasResult VerifyContentType() const;
  KivBasResult VerifyAsTokenOn(KivFmwAsn1Node& signature) const;
  KivFmwPkcs7SignerInfo& signer() const { return signer_infos_->GetFirst(); }

  KivFmwPkcs7EncapsulatedContent* content_ = nullptr;
  // This and signer_infos_ may sit at varying positions, so they are recognised by class;
  // FinalCheck refuses the signature if either is still null.
  KivFmwPkcs7Certificates* certificates_ = nullptr;
  KivFmwPkcs7SignerInfos* signer_infos_ = nullptr;
  // A Windows file time, or zero as long as none has been read.
  uint64_t timestamp_ = 0;
};

// A content type that must be signedData.
class KivFmwPkcs7SignedDataType final : public KivFmwAsn1Oid {
 public:
  static constexpr KivFmwAsn1Class kClass{
      .type = KivFmwAsn1Type::kSignedDataType, .key = kAsn1Oid, .base = KivFmwAsn1Type::kOid};
  using KivFmwAsn1Oid::KivFmwAsn1Oid;

 private:
  KivBasResult Validate() override;
};

// The explicit tag around a SignedData.
class KivFmwPkcs7ExplicitContent final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kExplicitContent};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivFmwPkcs7SignedData& GetSignedData() const { return *signed_data_; }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override { return GetChild(0, signed_data_); }

  KivFmwPkcs7SignedData* signed_data_ = nullptr;
};
