#pragma once

#include "formats/trust/signature/certificate.h"

// Certificates of a signature's tree, each followed by its issuer. It need not end in a root.
class KivFmwCertificateChain {
 public:
  uint32_t Length() const { return links_.Size(); }
  KivBasResult Append(KivFmwX509Certificate& certificate) { return links_.PushBack(&certificate); }
  KivBasResult Assign(const KivFmwCertificateChain& other) { return links_.Assign(other.links_); }

  // Checks each certificate with the key of the next, and a self-issued one with its own. Any other last certificate
  // goes unchecked. Gives the first certificate, or FMW_W_MALFORMED_SIGNATURE when there is none.
  KivBasResult VerifyChainSignatures(const KivFmwX509Certificate*& first) const;
  KivBasResult GetFirst(const KivFmwX509Certificate*& first) const;
  KivBasResult GetCertificateInfo(uint32_t index, KivFmwCertificateInfoKind kind,
                                  const KivFmwCertificateInfo*& info) const;

 private:
  KivBasPtrVector<KivFmwX509Certificate> links_;
};

// An extended certificate, which is always refused.
class KivFmwPkcs7UnsupportedCertificate final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kUnsupportedCertificate, .keeps_own_copy = true};
  using KivFmwAsn1Node::KivFmwAsn1Node;

 private:
  KivBasResult Validate() override { return FMW_W_MALFORMED_SIGNATURE; }
};

// The certificates that a SignedData carries, and the two chains made of them.
class KivFmwPkcs7Certificates final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{
      .type = KivFmwAsn1Type::kCertificates, .key = kAsn1Context0, .keeps_own_copy = true};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  // Goes as far as the certificates reach, which may be nowhere. Each of them serves once only, so a ring of issuers
  // comes to an end.
  KivBasResult BuildChain(const KivFmwPkcs7IssuerAndSerial& signer, KivFmwCertificateChain& chain);

  KivFmwCertificateChain& GetSignerChain() { return signer_chain_; }
  KivFmwCertificateChain& GetCountersignerChain() { return countersigner_chain_; }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivBasPtrVector<KivFmwX509Certificate> pool_;
  KivFmwCertificateChain signer_chain_;
  KivFmwCertificateChain countersigner_chain_;
};
