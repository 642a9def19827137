#pragma once

#include "formats/trust/signature/content.h"

enum class KivFmwContentKind : uint32_t { kUnknown, kIndirectData, kTrustList, kTstInfo, kData };

// The content that a SignedData signs, with its type.
class KivFmwPkcs7EncapsulatedContent final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kEncapsulatedContent};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivFmwContentKind GetKind() const { return kind_; }
  const KivFmwAsn1Oid& GetContentType() const { return *content_type_; }
  // Null for any other kind.
  KivFmwTstInfo* GetTstInfo() const { return tst_info_; }
  KivBasResult GetIndirectDigest(KivFmwAsn1AlgorithmIdentifier*& algorithm, KivFmwAsn1OctetString*& digest);

  // The digest covers the content octets, without their identifier and length.
  KivBasResult VerifyContentDigest(const KivFmwAsn1Node& digest, const KivFmwAsn1AlgorithmIdentifier& algorithm);

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivBasResult FindKind();
  KivBasResult LocateSpcContent();
  KivBasResult LocateTstInfo();

  KivFmwContentKind kind_ = KivFmwContentKind::kUnknown;
  KivFmwAsn1Oid* content_type_ = nullptr;
  KivFmwAsn1Node* content_ = nullptr;
  KivFmwTstInfo* tst_info_ = nullptr;
};
