#pragma once

#include "formats/trust/der/primitives.h"
#include "formats/trust/der/times.h"

// A digest and its algorithm.
class KivFmwPkcs7DigestInfo final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kDigestInfo, .keeps_own_copy = true};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivBasResult GetParts(KivFmwAsn1AlgorithmIdentifier*& algorithm, KivFmwAsn1OctetString*& digest);

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
};

// What the signer of a file signs. A catalog's trust list gets this class too, and is never looked into.
class KivFmwSpcIndirectDataContent final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kSpcIndirectDataContent};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivBasResult GetDigestInfo(KivFmwPkcs7DigestInfo*& info) { return GetChild(1, info); }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
};

// What a time-stamp authority signs (RFC 3161), up to the time: the rest is never decoded.
class KivFmwTstInfo final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kTstInfo, .key = kAsn1Sequence};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivFmwAsn1GeneralizedTime& GetGenTime() const { return *gen_time_; }
  // Whether the authority stamped the content octets of that node.
  KivBasResult VerifyImprint(KivFmwAsn1Node& stamped) const;

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivFmwPkcs7DigestInfo* message_imprint_ = nullptr;
  KivFmwAsn1GeneralizedTime* gen_time_ = nullptr;
};

// The OCTET STRING around a TSTInfo.
class KivFmwAsn1EncapsulatingOctetString final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kEncapsulatingOctetString, .key = kAsn1OctetString};
  using KivFmwAsn1Node::KivFmwAsn1Node;

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  bool HasChildren() const override { return true; }
};

// The explicit tag around a content.
template <KivFmwAsn1Type kType, KivFmwAsn1Key kContentKey, typename Content>
class KivFmwContentWrapper final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = kType};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivBasResult GetWrapped(Content*& content) { return GetChild(0, content, FMW_W_MALFORMED_SIGNATURE); }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override {
    static constexpr KivFmwAsn1ChildRule kRules[] = {{kContentKey, 0, KivFmwAsn1Make<Content>}};
    return ApplyRules(kRules, key, index, factory);
  }
};

using KivFmwSpcContentWrapper =
    KivFmwContentWrapper<KivFmwAsn1Type::kSpcContentWrapper, kAsn1Sequence, KivFmwSpcIndirectDataContent>;
using KivFmwTstContentWrapper =
    KivFmwContentWrapper<KivFmwAsn1Type::kTstContentWrapper, kAsn1OctetString, KivFmwAsn1EncapsulatingOctetString>;
