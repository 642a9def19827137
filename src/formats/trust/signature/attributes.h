#pragma once

#include "formats/trust/der/primitives.h"

class KivFmwPkcs7SignerInfo;

// The values of the authenticated attributes that the checks use. Each is null when it is absent.
struct KivFmwSignedValues {
  const KivFmwAsn1Node* content_type = nullptr;
  const KivFmwAsn1Node* message_digest = nullptr;
  const KivFmwAsn1Node* signing_time = nullptr;
};

// An authenticated attribute.
class KivFmwPkcs7Attribute final : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kAttribute, .key = kAsn1Sequence};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  // Enters its value, if it is one of those and the first of its type.
  void Contribute(KivFmwSignedValues& values) const;

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  const KivFmwAsn1Node* KivFmwSignedValues::*place_ = nullptr;
  KivFmwAsn1Node* value_ = nullptr;
};

class KivFmwPkcs7Attributes : public KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kAttributes};
  using KivFmwAsn1Node::KivFmwAsn1Node;
};

// The attributes over which a signer's signature is made.
class KivFmwPkcs7AuthenticatedAttributes final : public KivFmwPkcs7Attributes {
 public:
  static constexpr KivFmwAsn1Class kClass{
      .type = KivFmwAsn1Type::kAuthenticatedAttributes, .key = kAsn1Context0, .base = KivFmwAsn1Type::kAttributes};
  using KivFmwPkcs7Attributes::KivFmwPkcs7Attributes;

  const KivFmwSignedValues& values() const { return values_; }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  KivFmwSignedValues values_;
};

// A countersignature or a time-stamp token. Any other attribute is refused.
class KivFmwPkcs7UnauthenticatedAttribute final : public KivFmwAsn1Node {
 public:
  enum class Kind : uint32_t { kCountersignature = 1, kTimeStampToken = 2 };

  static constexpr KivFmwAsn1Class kClass{.type = KivFmwAsn1Type::kUnauthenticatedAttribute, .key = kAsn1Sequence};
  using KivFmwAsn1Node::KivFmwAsn1Node;

  Kind GetKind() const { return kind_; }
  KivFmwPkcs7SignerInfo& GetValue() const { return *value_; }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override;

  Kind kind_ = Kind::kCountersignature;
  KivFmwPkcs7SignerInfo* value_ = nullptr;
};

// What was added to a signature afterwards. Only the first attribute is decoded.
class KivFmwPkcs7UnauthenticatedAttributes final : public KivFmwPkcs7Attributes {
 public:
  static constexpr KivFmwAsn1Class kClass{
      .type = KivFmwAsn1Type::kUnauthenticatedAttributes, .key = kAsn1Context1, .base = KivFmwAsn1Type::kAttributes};
  using KivFmwPkcs7Attributes::KivFmwPkcs7Attributes;

  const KivFmwPkcs7UnauthenticatedAttribute& GetFirst() const { return *first_; }

 private:
  KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) override;
  KivBasResult Validate() override { return GetChild(0, first_); }

  KivFmwPkcs7UnauthenticatedAttribute* first_ = nullptr;
};
