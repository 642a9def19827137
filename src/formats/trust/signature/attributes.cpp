#include "formats/trust/signature/attributes.h"

#include "formats/trust/signature/oids.h"
#include "formats/trust/signature/signer_info.h"

namespace {

struct KnownAttribute {
  KivBasByteView type;
  KivFmwAsn1Key value_key;
  const KivFmwAsn1Node* KivFmwSignedValues::*place;
};

constexpr KnownAttribute kKnownAttributes[] = {
    {kOidContentType, kAsn1Oid, &KivFmwSignedValues::content_type},
    {kOidMessageDigest, kAsn1OctetString, &KivFmwSignedValues::message_digest},
    {kOidSigningTime, kAsn1UtcTime, &KivFmwSignedValues::signing_time},
};

KivBasResult GetAttributeType(KivFmwAsn1Node& attribute, KivBasByteView& type) {
  KivFmwAsn1Oid* oid = nullptr;
  KIV_TRY(attribute.GetChild(0, oid));
  return oid->GetContent(type);
}

}  // namespace

void KivFmwPkcs7Attribute::Contribute(KivFmwSignedValues& values) const {
  if (place_ && !(values.*place_)) values.*place_ = value_;
}

KivBasResult KivFmwPkcs7Attribute::ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Oid, 0, KivFmwAsn1Make<KivFmwAsn1Oid>},
      {kAsn1Set, 1, KivFmwAsn1Make<KivFmwAsn1Node>},
  };
  return index < std::size(kRules) ? ApplyRules(kRules, key, index, factory) : BAS_OK;
}

KivBasResult KivFmwPkcs7Attribute::Validate() {
  KivBasByteView type;
  KIV_TRY(GetAttributeType(*this, type));
  for (const KnownAttribute& known : kKnownAttributes) {
    if (known.type != type) continue;
    KivFmwAsn1Node* values = nullptr;
    KIV_TRY(GetChild(1, values));
    KIV_TRY(values->GetChild(0, value_));
    if (value_->GetKey() != known.value_key) return FMW_W_MALFORMED_SIGNATURE;
    place_ = known.place;
  }
  return BAS_OK;
}

KivBasResult KivFmwPkcs7AuthenticatedAttributes::ChooseChildFactory(uint64_t key, uint32_t index,
                                                                    KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Sequence, kAsn1AnyIndex, KivFmwAsn1Make<KivFmwPkcs7Attribute>}};
  return ApplyRules(kRules, key, index, factory);
}

KivBasResult KivFmwPkcs7AuthenticatedAttributes::Validate() {
  for (uint32_t index = 0; !values_.content_type || !values_.message_digest || !values_.signing_time; ++index) {
    KivFmwAsn1Node* child = nullptr;
    KIV_TRY(FindChild(index, child));
    if (!child) break;
    child->As<KivFmwPkcs7Attribute>()->Contribute(values_);
  }
  return BAS_OK;
}

KivBasResult KivFmwPkcs7UnauthenticatedAttribute::ChooseChildFactory(uint64_t key, uint32_t index,
                                                                     KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Oid, 0, KivFmwAsn1Make<KivFmwAsn1Oid>},
      {kAsn1Set, 1, KivFmwAsn1Make<KivFmwPkcs7SignerInfos>},
  };
  return ApplyRules(kRules, key, index, factory);
}

KivBasResult KivFmwPkcs7UnauthenticatedAttribute::Validate() {
  KivBasByteView type;
  KIV_TRY(GetAttributeType(*this, type));
  if (type == kOidRfc3161Countersignature || type == kOidTimeStampToken) {
    kind_ = Kind::kTimeStampToken;
  } else if (type != kOidCountersignature) {
    return FMW_W_MALFORMED_SIGNATURE;
  }
  KivFmwPkcs7SignerInfos* values = nullptr;
  KIV_TRY(GetChild(1, values));
  value_ = &values->GetFirst();
  return BAS_OK;
}

KivBasResult KivFmwPkcs7UnauthenticatedAttributes::ChooseChildFactory(uint64_t key, uint32_t index,
                                                                      KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {
      {kAsn1Sequence, 0, KivFmwAsn1Make<KivFmwPkcs7UnauthenticatedAttribute>}};
  return ApplyRules(kRules, key, index, factory);
}
