#include "system/security/acl.h"

#include <algorithm>

#include "base/containers/byte_reader.h"
#include "base/native/ntdll_security.h"

namespace {

// Allowing, denying and labelling entries all have this layout.
struct NativeAce {
  ACE_HEADER header;
  ACCESS_MASK mask;
  KivBasSid sid;
};

size_t AceSize(const KivBasSidSpec& spec) { return offsetof(NativeAce, sid) + spec.sid.Size(); }

bool IsSpecific(const KivBasAceSpec& ace) {
  return ace.sid.type == KivBasSidType::kOther || ace.sid.type == KivBasSidType::kProcessUser;
}

bool IsAllowed(const KivBasAceSpec& ace) { return ace.kind == KivBasAceKind::kAllowed; }

bool GoesBefore(const KivBasAceSpec& added, const KivBasAceSpec& present) {
  if (IsAllowed(added)) return IsSpecific(added) && IsAllowed(present);
  return IsAllowed(present) || (IsSpecific(added) && !IsSpecific(present));
}

// RtlAddMandatoryAce does not take the same arguments on every system, so all entries are laid out here.
KivBasResult AppendAce(BYTE type, uint32_t flags, ACCESS_MASK mask, const KivBasSidSpec& spec, ACL* acl) {
  const NativeAce ace{{type, static_cast<BYTE>(flags), static_cast<WORD>(AceSize(spec))}, mask, spec.sid};
  return NtResult(RtlAddAce(acl, ACL_REVISION, MAXDWORD, &ace, ace.header.AceSize));
}

KivBasResult ReadAce(KivBasByteView entry, KivBasVector<KivBasAceSpec>& list, KivBasMandatoryLabel& label) {
  KivBasByteReader reader(entry, BAS_E_INVALIDARG);
  ACE_HEADER header;
  ACCESS_MASK mask = 0;
  KIV_TRY(reader.Read(header, mask));
  const bool is_label = header.AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE;
  const bool is_denial = header.AceType == ACCESS_DENIED_ACE_TYPE;
  if (!is_label && !is_denial && header.AceType != ACCESS_ALLOWED_ACE_TYPE) return BAS_OK;

  KivBasSid sid;
  KIV_TRY(KivBasSid::FromNative(reader.Rest().Data(), reader.Remaining(), sid));
  if (is_label) return KivBasMandatoryLabel::FromSid(sid, header.AceFlags, label);

  KivBasSidSpec spec;
  sid.CopyFromSpec(spec);
  const KivBasAceKind kind = is_denial ? KivBasAceKind::kDenied : KivBasAceKind::kAllowed;
  return KivBasInsertAce(KivBasAceSpec::Init(spec, mask, kind, header.AceFlags), list);
}

const ACL* AclOf(decltype(RtlGetDaclSecurityDescriptor)* get, const void* descriptor) {
  BOOLEAN present = FALSE;
  BOOLEAN defaulted = FALSE;
  ACL* acl = nullptr;
  return NtSuccess(get(descriptor, &present, &acl, &defaulted)) && present ? acl : nullptr;
}

bool IsValidSid(decltype(RtlGetOwnerSecurityDescriptor)* get, const void* descriptor) {
  void* sid = nullptr;
  BOOLEAN defaulted = FALSE;
  return NtSuccess(get(descriptor, &sid, &defaulted)) && (!sid || RtlValidSid(sid));
}

bool IsValidAcl(const ACL* acl) { return !acl || RtlValidAcl(acl); }

}  // namespace

const ACL* KivBasDaclOf(const void* descriptor) { return AclOf(RtlGetDaclSecurityDescriptor, descriptor); }

const ACL* KivBasSaclOf(const void* descriptor) { return AclOf(RtlGetSaclSecurityDescriptor, descriptor); }

// RtlValidSecurityDescriptor answers a truth value on some systems and a status on others, so it is of no use.
bool KivBasIsValidDescriptor(const void* descriptor) {
  return descriptor && static_cast<const SECURITY_DESCRIPTOR*>(descriptor)->Revision == SECURITY_DESCRIPTOR_REVISION &&
         IsValidSid(RtlGetOwnerSecurityDescriptor, descriptor) &&
         IsValidSid(RtlGetGroupSecurityDescriptor, descriptor) && IsValidAcl(KivBasDaclOf(descriptor)) &&
         IsValidAcl(KivBasSaclOf(descriptor));
}

KivBasResult KivBasInsertAce(const KivBasAceSpec& ace, KivBasVector<KivBasAceSpec>& list) {
  const auto* place = std::ranges::find_if(list, [&](const KivBasAceSpec& other) { return GoesBefore(ace, other); });
  return list.Insert(place - list.begin(), ace);
}

size_t KivBasAclSize(std::span<const KivBasAceSpec> entries, const KivBasMandatoryLabel& label) {
  size_t size = sizeof(ACL) + (label.IsPresent() ? AceSize(label.sid) : 0);
  for (const KivBasAceSpec& ace : entries) size += AceSize(ace.sid);
  return size;
}

KivBasResult KivBasWriteAcl(std::span<const KivBasAceSpec> entries, const KivBasMandatoryLabel& label, ACL* acl) {
  KIV_TRY(NtResult(RtlCreateAcl(acl, KivBasAclSize(entries, label), ACL_REVISION)));
  for (const KivBasAceSpec& ace : entries) {
    if (ace.kind > KivBasAceKind::kDenied) return BAS_E_NOT_SUPPORTED;
    const BYTE type = IsAllowed(ace) ? ACCESS_ALLOWED_ACE_TYPE : ACCESS_DENIED_ACE_TYPE;
    KIV_TRY(AppendAce(type, ace.flags, ace.mask, ace.sid, acl));
  }
  if (!label.IsPresent()) return BAS_OK;
  return AppendAce(SYSTEM_MANDATORY_LABEL_ACE_TYPE, label.flags, SYSTEM_MANDATORY_LABEL_NO_EXECUTE_UP, label.sid, acl);
}

KivBasResult KivBasReadAcl(const ACL& acl, KivBasVector<KivBasAceSpec>& list, KivBasMandatoryLabel& label) {
  KivBasByteReader reader({&acl, acl.AclSize}, BAS_E_INVALIDARG);
  KIV_TRY(reader.Skip(sizeof(ACL)));
  for (WORD i = 0; i < acl.AceCount; ++i) {
    ACE_HEADER header;
    KivBasByteView entry;
    KIV_TRY(reader.ReadAt(reader.Position(), header));
    KIV_TRY(reader.ReadBytes(header.AceSize, entry));
    KIV_TRY(ReadAce(entry, list, label));
  }
  return BAS_OK;
}
