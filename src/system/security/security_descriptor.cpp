#include "system/security/security_descriptor.h"

#include <algorithm>

#include "base/native/ntdll_security.h"
#include "base/native/os_info.h"
#include "system/security/acl.h"
#include "system/security/descriptor_block.h"

namespace {

using AceList = KivBasSecurityDescriptor::AceList;

SECURITY_INFORMATION KnownToSystem(SECURITY_INFORMATION parts) {
  return KivBasIsWindowsVistaOrLater() ? parts : parts & ~LABEL_SECURITY_INFORMATION;
}

KivBasResult LoadSid(decltype(RtlGetOwnerSecurityDescriptor)* get, const void* descriptor, KivBasSidSpec& spec) {
  void* native = nullptr;
  BOOLEAN defaulted = FALSE;
  KIV_TRY(NtResult(get(descriptor, &native, &defaulted)));
  if (!native) return BAS_OK;
  KivBasSid sid;
  KIV_TRY(KivBasSid::FromNative(native, sizeof(KivBasSid), sid));
  sid.CopyFromSpec(spec);
  return BAS_OK;
}

bool Names(const AceList& list, const KivBasSid& sid) {
  return std::ranges::any_of(list, [&](const KivBasAceSpec& ace) { return ace.sid.sid == sid; });
}

}  // namespace

void KivBasSecurityDescriptor::SetOwner(const KivBasSidSpec& owner) {
  owner_ = owner;
  current_ = false;
}

void KivBasSecurityDescriptor::SetGroup(const KivBasSidSpec& group) {
  group_ = group;
  current_ = false;
}

void KivBasSecurityDescriptor::SetLabel(const KivBasMandatoryLabel& label) {
  label_ = label;
  current_ = false;
}

KivBasResult KivBasSecurityDescriptor::AddAce(const KivBasAceSpec& ace) {
  current_ = false;
  return KivBasInsertAce(ace, dacl_);
}

KivBasResult KivBasSecurityDescriptor::AddSaclAce(const KivBasAceSpec& ace) {
  current_ = false;
  return KivBasInsertAce(ace, sacl_);
}

KivBasResult KivBasSecurityDescriptor::AddWellKnownAce(KivBasSidType type, ACCESS_MASK mask, uint32_t ace_flags) {
  KivBasSidSpec sid;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(type, sid));
  return AddAce(KivBasAceSpec::Init(sid, mask, KivBasAceKind::kAllowed, ace_flags));
}

SECURITY_INFORMATION KivBasSecurityDescriptor::Parts() const {
  SECURITY_INFORMATION parts = 0;
  if (owner_.IsPresent()) parts |= OWNER_SECURITY_INFORMATION;
  if (group_.IsPresent()) parts |= GROUP_SECURITY_INFORMATION;
  if (!dacl_.IsEmpty()) parts |= DACL_SECURITY_INFORMATION;
  if (!sacl_.IsEmpty()) parts |= SACL_SECURITY_INFORMATION;
  if (label_.IsPresent()) parts |= LABEL_SECURITY_INFORMATION;
  return KnownToSystem(parts);
}

bool KivBasSecurityDescriptor::IsCurrent() const { return current_ && !built_.IsEmpty(); }

KivBasResult KivBasSecurityDescriptor::Build() {
  if (IsCurrent()) return BAS_OK;
  KivBasByteVector block;
  KIV_TRY(KivBasBuildDescriptorBlock(*this, block));
  built_.Swap(block);
  current_ = true;
  return BAS_OK;
}

KivBasResult KivBasSecurityDescriptor::Get(SECURITY_ATTRIBUTES*& attributes) {
  KIV_TRY(Build());
  attributes = &KivBasDescriptorHeadOf(built_).attributes;
  return BAS_OK;
}

KivBasResult KivBasSecurityDescriptor::GetSize(SECURITY_DESCRIPTOR*& descriptor) {
  KIV_TRY(Build());
  descriptor = &KivBasDescriptorHeadOf(built_).descriptor;
  return BAS_OK;
}

KivBasResult KivBasSecurityDescriptor::Clone(KivBasSecurityDescriptor& copy) const {
  KivBasSecurityDescriptor clone;
  KIV_TRY(clone.dacl_.Assign(dacl_));
  KIV_TRY(clone.sacl_.Assign(sacl_));
  clone.owner_ = owner_;
  clone.group_ = group_;
  clone.label_ = label_;
  copy = std::move(clone);
  return BAS_OK;
}

KivBasResult KivBasSecurityDescriptor::LoadParts(const void* descriptor, SECURITY_INFORMATION parts) {
  if (parts & OWNER_SECURITY_INFORMATION) KIV_TRY(LoadSid(RtlGetOwnerSecurityDescriptor, descriptor, owner_));
  if (parts & GROUP_SECURITY_INFORMATION) KIV_TRY(LoadSid(RtlGetGroupSecurityDescriptor, descriptor, group_));
  const ACL* dacl = KivBasDaclOf(descriptor);
  if (dacl && (parts & DACL_SECURITY_INFORMATION)) KIV_TRY(KivBasReadAcl(*dacl, dacl_, label_));
  const ACL* sacl = KivBasSaclOf(descriptor);
  if (sacl && (parts & (SACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION))) {
    KIV_TRY(KivBasReadAcl(*sacl, sacl_, label_));
  }
  return BAS_OK;
}

KivBasResult KivBasSecurityDescriptor::LoadFromDescriptor(const void* descriptor, SECURITY_INFORMATION parts) {
  if (!KivBasIsValidDescriptor(descriptor)) return BAS_E_INVALIDARG;
  KivBasSecurityDescriptor loaded;
  KIV_TRY(loaded.LoadParts(descriptor, parts));
  *this = std::move(loaded);
  return BAS_OK;
}

KivBasResult KivBasSecurityDescriptor::LoadFromObject(const KivBasSecurableObject& object, SECURITY_INFORMATION parts) {
  parts = KnownToSystem(parts);
  KivBasHandle handle;
  KIV_TRY(KivBasOpenSecurableObject(object, KivBasSecurityAccess::kRead, parts, handle));
  KivBasByteVector descriptor;
  KIV_TRY(KivBasQueryObjectSecurity(handle.Get(), parts, descriptor));
  return LoadFromDescriptor(descriptor.Data(), parts);
}

KivBasResult KivBasSecurityDescriptor::ApplyToObject(const KivBasSecurableObject& object) {
  bool has_security = true;
  if (Succeeded(KivBasObjectHasSecurity(object, has_security)) && !has_security) return KIV_S_NO_SECURITY;
  KivBasHandle handle;
  KIV_TRY(KivBasOpenSecurableObject(object, KivBasSecurityAccess::kWrite, Parts(), handle));
  SECURITY_DESCRIPTOR* descriptor = nullptr;
  KIV_TRY(GetSize(descriptor));
  return NtResult(ZwSetSecurityObject(handle.Get(), Parts(), descriptor));
}

KivBasResult KivBasSecurityDescriptor::Serialize(KivBasStream& stream) const {
  if (!IsCurrent()) return BAS_E_NOT_INITIALIZED;
  return KivBasWriteDescriptorBlock(stream, Parts(), built_);
}

KivBasResult KivBasSecurityDescriptor::Deserialize(KivBasStream& stream) {
  SECURITY_INFORMATION parts = 0;
  KivBasByteVector block;
  KIV_TRY(KivBasReadDescriptorBlock(stream, parts, block));
  return LoadFromDescriptor(&KivBasDescriptorHeadOf(block).descriptor, parts);
}

KivBasResult KivBasApplySecurityToObject(const KivBasSecurityDescriptor& descriptor,
                                         const KivBasSecurableObject& target) {
  KivBasSecurityDescriptor present;
  KIV_TRY(present.LoadFromObject(target, descriptor.Parts()));
  KivBasSecurityDescriptor merged;
  KIV_TRY(descriptor.Clone(merged));
  for (const KivBasAceSpec& ace : present.Dacl()) {
    if (!Names(descriptor.Dacl(), ace.sid.sid)) KIV_TRY(merged.AddAce(ace));
  }
  for (const KivBasAceSpec& ace : present.Sacl()) {
    if (!Names(descriptor.Sacl(), ace.sid.sid)) KIV_TRY(merged.AddSaclAce(ace));
  }
  return merged.ApplyToObject(target);
}
