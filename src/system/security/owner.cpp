#include "system/security/owner.h"

#include "system/security/securable_object.h"
#include "system/security/security_descriptor.h"

KivBasResult KivBasQueryOwner(HANDLE object, KivBasSid& owner) {
  KivBasByteVector bytes;
  KIV_TRY(KivBasQueryObjectSecurity(object, OWNER_SECURITY_INFORMATION, bytes));
  KivBasSecurityDescriptor descriptor;
  KIV_TRY(descriptor.LoadFromDescriptor(bytes.Data(), OWNER_SECURITY_INFORMATION));
  if (!descriptor.Owner().IsPresent()) return BAS_E_NOT_FOUND;
  owner = descriptor.Owner().sid;
  return BAS_OK;
}

KivBasResult KivBasIsTrustedOwner(const KivBasSid& owner, bool& trusted) {
  trusted = false;
  for (const KivBasSidType type :
       {KivBasSidType::kAdministrators, KivBasSidType::kLocalSystem, KivBasSidType::kProcessUser}) {
    KivBasSidSpec spec;
    KIV_TRY(KivBasSidSpec::FromWellKnownType(type, spec));
    if (spec.sid == owner) {
      trusted = true;
      return BAS_OK;
    }
  }
  return BAS_OK;
}
