#include "system/security/protected_object.h"

#include <algorithm>

#include "base/containers/byte_reader.h"
#include "base/native/ntdll_security.h"
#include "system/security/acl.h"
#include "system/security/owner.h"
#include "system/security/securable_object.h"

namespace {

// What lets a principal change the object, its content or its children, or move it away.
constexpr ACCESS_MASK kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                        FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                        GENERIC_ALL | MAXIMUM_ALLOWED;

constexpr ACCESS_MASK kReadAndTraverse = 0x1200A9;

constexpr KivBasSidSpec kCreatorOwner = KivBasSidSpec::Init(KivBasSidType::kCreatorOwner, 3, {0});
constexpr KivBasSidSpec kTrustedInstaller =
    KivBasSidSpec::Init(KivBasSidType::kOther, 5, {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464});

bool IsTrusted(const KivBasSid& sid, std::span<const KivBasSid> trusted) {
  return std::ranges::find(trusted, sid) != trusted.end();
}

bool IsDenial(BYTE type) {
  return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
         type == ACCESS_DENIED_CALLBACK_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// Inherit-only entries count as well, since the files written below a folder would get them.
bool KeepsOthersOut(KivBasByteView entry, std::span<const KivBasSid> trusted, ACCESS_MASK rights) {
  KivBasByteReader reader(entry, BAS_E_INVALIDARG);
  ACE_HEADER header;
  ACCESS_MASK mask = 0;
  if (Failed(reader.Read(header, mask))) return false;
  if (IsDenial(header.AceType)) return true;
  // Every kind that grants has the mask in this place, but only these two have the SID right after it.
  if (header.AceType != ACCESS_ALLOWED_ACE_TYPE && header.AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) {
    const bool grants =
        header.AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE || header.AceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
    return grants && !(mask & rights);
  }
  if (!(mask & rights)) return true;
  KivBasSid sid;
  if (Failed(KivBasSid::FromNative(reader.Rest().Data(), reader.Remaining(), sid))) return false;
  return IsTrusted(sid, trusted) || sid == kCreatorOwner.sid;
}

bool OwnerIsTrusted(const void* descriptor, std::span<const KivBasSid> trusted) {
  void* native = nullptr;
  BOOLEAN defaulted = FALSE;
  KivBasSid owner;
  return NtSuccess(RtlGetOwnerSecurityDescriptor(descriptor, &native, &defaulted)) && native &&
         Succeeded(KivBasSid::FromNative(native, sizeof(KivBasSid), owner)) && IsTrusted(owner, trusted);
}

}  // namespace

KivBasTrustedSids KivBasTrustedSids::OfLinks() {
  KivBasTrustedSids made;
  for (const KivBasSidType type : {KivBasSidType::kAdministrators, KivBasSidType::kLocalSystem}) {
    KivBasSidSpec spec;
    if (Succeeded(KivBasSidSpec::FromWellKnownType(type, spec))) made.sids_[made.count_++] = spec.sid;
  }
  made.sids_[made.count_++] = kTrustedInstaller.sid;
  return made;
}

KivBasResult KivBasTrustedSids::ToChange(KivBasOwnersKept kept, KivBasTrustedSids& trusted) {
  KivBasTrustedSids made = OfLinks();
  if (kept == KivBasOwnersKept::kNo) {
    KivBasSidSpec user;
    KIV_TRY(KivBasSidSpec::FromWellKnownType(KivBasSidType::kProcessUser, user));
    made.sids_[made.count_++] = user.sid;
  }
  trusted = made;
  return BAS_OK;
}

bool KivBasIsProtectedDescriptor(const void* descriptor, std::span<const KivBasSid> trusted) {
  return KivBasIsProtectedDescriptor(descriptor, trusted, kChangingRights);
}

bool KivBasIsProtectedDescriptor(const void* descriptor, std::span<const KivBasSid> trusted, ACCESS_MASK rights) {
  if (!KivBasIsValidDescriptor(descriptor) || !OwnerIsTrusted(descriptor, trusted)) return false;
  const ACL* dacl = KivBasDaclOf(descriptor);
  if (!dacl) return false;
  KivBasByteReader reader({dacl, dacl->AclSize}, BAS_E_INVALIDARG);
  if (Failed(reader.Skip(sizeof(ACL)))) return false;
  for (WORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER header;
    KivBasByteView entry;
    if (Failed(reader.ReadAt(reader.Position(), header)) || Failed(reader.ReadBytes(header.AceSize, entry)) ||
        !KeepsOthersOut(entry, trusted, rights))
      return false;
  }
  return true;
}

KivBasResult KivBasRequireProtected(HANDLE object, std::span<const KivBasSid> trusted, KivBasSid& owner) {
  return KivBasRequireProtected(object, trusted, kChangingRights, owner);
}

KivBasResult KivBasRequireProtected(HANDLE object, std::span<const KivBasSid> trusted, ACCESS_MASK rights,
                                    KivBasSid& owner) {
  constexpr SECURITY_INFORMATION kParts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  KivBasByteVector descriptor;
  KIV_TRY(KivBasQueryObjectSecurity(object, kParts, descriptor));
  if (KivBasIsProtectedDescriptor(descriptor.Data(), trusted, rights)) return BAS_OK;
  owner = {};
  (void)KivBasQueryOwner(object, owner);
  return BAS_E_NOT_OWNER;
}

KivBasResult KivBasProtectedFolderDescriptor::Build() {
  KivBasSidSpec administrators;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(KivBasSidType::kAdministrators, administrators));
  security_.SetOwner(administrators);
  KIV_TRY(security_.AddWellKnownAce(KivBasSidType::kAdministrators, FILE_ALL_ACCESS, kKivBasAceInheritedByChildren));
  KIV_TRY(security_.AddWellKnownAce(KivBasSidType::kLocalSystem, FILE_ALL_ACCESS, kKivBasAceInheritedByChildren));
  KIV_TRY(security_.AddWellKnownAce(KivBasSidType::kUsers, kReadAndTraverse, kKivBasAceInheritedByChildren));
  KIV_TRY(security_.GetSize(native_));
  native_->Control |= SE_DACL_PROTECTED;
  return BAS_OK;
}
