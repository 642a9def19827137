#include "system/security/ace.h"

namespace {

constexpr uint8_t kMandatoryLabelAuthority = 16;
constexpr uint32_t kRidsPerLevel = 0x1000;

}  // namespace

KivBasResult KivBasAceSpec::InitMandatoryLabel(KivBasIntegrityLevel level, uint32_t flags,
                                               KivBasMandatoryLabel& label) {
  if (level > KivBasIntegrityLevel::kProtectedProcess) return BAS_E_INVALIDARG;
  const uint32_t rid = static_cast<uint32_t>(level) * kRidsPerLevel;
  label = {KivBasSidSpec::Init(KivBasSidType::kOther, kMandatoryLabelAuthority, {rid}), flags};
  return BAS_OK;
}

KivBasResult KivBasMandatoryLabel::FromSid(const KivBasSid& sid, uint32_t flags, KivBasMandatoryLabel& label) {
  const uint32_t rid = sid.sub_authorities[0];
  if (sid.sub_authority_count != 1 || rid % kRidsPerLevel != 0) return BAS_E_INVALIDARG;
  return KivBasAceSpec::InitMandatoryLabel(KivBasIntegrityLevel{rid / kRidsPerLevel}, flags, label);
}
