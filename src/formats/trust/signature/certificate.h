#pragma once

#include "formats/trust/digest.h"
#include "formats/trust/signature/certificate_info.h"
#include "formats/trust/signature/tbs_certificate.h"

// An X.509 certificate inside a signature. Its validity, its uses and its revocation are not looked at.
class KivFmwX509Certificate final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kCertificate, .key = kAsn1Sequence};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  const KivFmwX509TbsCertificate& GetTbs() const { return *tbs_; }

  // Success marks the certificate as verified.
  KivBasResult VerifySignature(const KivFmwX509Certificate& issuer);
  // The record is made once for each kind, and stays the certificate's.
  KivBasResult GetCertificateInfo(KivFmwCertificateInfoKind kind, const KivFmwCertificateInfo*& info);

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivBasResult StartSignatureDigest(KivFmwDigest& digest) const;
  KivBasResult Describe(KivFmwCertificateInfo& info) const;
  KivBasResult DescribeInText(KivFmwCertificateInfo& info) const;
  KivBasResult ComputeDigest(KivFmwCertificateInfo& info) const;

  KivFmwX509TbsCertificate* tbs_ = nullptr;
  KivFmwAsn1AlgorithmIdentifier* signature_algorithm_ = nullptr;
  KivFmwAsn1BitString* signature_value_ = nullptr;
  bool verified_ = false;
  KivBasVector<KivBasOwnerPtr<KivFmwCertificateInfo>> records_;
};
