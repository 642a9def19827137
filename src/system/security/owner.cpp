#include "system/security/owner.h"

#include "base/text/string.h"
#include "base/text/text_compare.h"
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

KivBasResult KivBasRequireTrustedOwner(HANDLE object, KivBasSid& owner, KivBasStringView also_trusted) {
  KIV_TRY(KivBasQueryOwner(object, owner));
  for (const KivBasSidType type :
       {KivBasSidType::kAdministrators, KivBasSidType::kLocalSystem, KivBasSidType::kProcessUser}) {
    KivBasSidSpec spec;
    KIV_TRY(KivBasSidSpec::FromWellKnownType(type, spec));
    if (spec.sid == owner) return BAS_OK;
  }
  if (also_trusted.IsEmpty()) return BAS_E_NOT_OWNER;
  KivBasString owner_text;
  KIV_TRY(KivBasSidToString(owner, owner_text));
  return KivBasEqualsNoCase(owner_text, also_trusted) ? BAS_OK : BAS_E_NOT_OWNER;
}
