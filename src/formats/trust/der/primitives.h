#pragma once

#include "formats/trust/der/node.h"

class KivBasMemoryStream;

// A class of which nothing is checked but the identifier.
template <KivFmwAsn1Type kType, KivFmwAsn1Key kKey, bool kKeepsOwnCopy = false>
class KivFmwAsn1Leaf : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{kType, kKey, kKeepsOwnCopy};
  using KivFmwAsn1Node::KivFmwAsn1Node;
};

using KivFmwAsn1Integer = KivFmwAsn1Leaf<KivFmwAsn1Type::kInteger, kAsn1Integer>;
using KivFmwAsn1BitString = KivFmwAsn1Leaf<KivFmwAsn1Type::kBitString, kAsn1BitString>;
using KivFmwAsn1OctetString = KivFmwAsn1Leaf<KivFmwAsn1Type::kOctetString, kAsn1OctetString>;
using KivFmwAsn1Set = KivFmwAsn1Leaf<KivFmwAsn1Type::kSet, kAsn1Set>;
using KivFmwAsn1Explicit0 = KivFmwAsn1Leaf<KivFmwAsn1Type::kExplicit0, kAsn1Context0>;
using KivFmwAsn1Name = KivFmwAsn1Leaf<KivFmwAsn1Type::kName, kAsn1Sequence, true>;

class KivFmwAsn1SerialNumber final : public KivFmwAsn1Integer {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kSerialNumber,
                                          .key = kAsn1Integer,
                                          .keeps_own_copy = true,
                                          .base = KivFmwAsn1Type::kInteger};
  using KivFmwAsn1Integer::KivFmwAsn1Integer;
};

// An OBJECT IDENTIFIER. It is compared by its content octets.
class KivFmwAsn1Oid : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kOid, .key = kAsn1Oid};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  static KivBasResult MakeWithOwnCopy(KivBasOwnerPtr<KivFmwAsn1Node>& node);

  KivBasResult EqualsBytes(KivBasByteView bytes, bool& equal);
  KivBasResult CopyContent(KivBasMemoryStream& out);
};

// An algorithm's object identifier, and parameters that are not interpreted.
class KivFmwAsn1AlgorithmIdentifier final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kAlgorithmIdentifier, .key = kAsn1Sequence};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  KivBasResult AlgorithmEquals(KivBasByteView oid, bool& equal) { return oid_->EqualsBytes(oid, equal); }
  KivBasResult CopyAlgorithm(KivBasMemoryStream& out) { return oid_->CopyContent(out); }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override { return GetChild(0, oid_, FMW_W_MALFORMED_SIGNATURE); }

  KivFmwAsn1Oid* oid_ = nullptr;
};

// The stream then holds the node's content octets and nothing else. Its position does not move forward.
KivBasResult KivFmwAsn1CopyContent(KivFmwAsn1Node& node, KivBasMemoryStream& out);
