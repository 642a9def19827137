#include "system/security/descriptor_block.h"

#include "base/containers/byte_view.h"
#include "base/native/ntdll_security.h"
#include "base/streams/stream_values.h"
#include "system/security/acl.h"
#include "system/security/security_descriptor.h"

namespace {

constexpr size_t kMaxBlockSize = sizeof(KivBasDescriptorHead) + 2 * (sizeof(KivBasSid) + MAXWORD);

size_t SizeOf(const KivBasSidSpec& spec) { return spec.IsPresent() ? spec.sid.Size() : 0; }

size_t SizeOf(std::span<const KivBasAceSpec> entries, const KivBasMandatoryLabel& label) {
  return entries.empty() && !label.IsPresent() ? 0 : KivBasAclSize(entries, label);
}

// Both place their part at `next` and move that on.
KivBasResult PlaceSid(decltype(RtlSetOwnerSecurityDescriptor)* set, const KivBasSidSpec& spec,
                      SECURITY_DESCRIPTOR& descriptor, uint8_t*& next) {
  if (!spec.IsPresent()) return BAS_OK;
  uint8_t* const sid = std::exchange(next, next + SizeOf(spec));
  KivBasCopyElements(sid, static_cast<const uint8_t*>(spec.sid.Native()), SizeOf(spec));
  return NtResult(set(&descriptor, sid, /*defaulted=*/FALSE));
}

KivBasResult PlaceAcl(decltype(RtlSetDaclSecurityDescriptor)* set, std::span<const KivBasAceSpec> entries,
                      const KivBasMandatoryLabel& label, SECURITY_DESCRIPTOR& descriptor, uint8_t*& next) {
  const size_t size = SizeOf(entries, label);
  if (size == 0) return BAS_OK;
  ACL* const acl = reinterpret_cast<ACL*>(std::exchange(next, next + size));
  KIV_TRY(KivBasWriteAcl(entries, label, acl));
  return NtResult(set(&descriptor, /*present=*/TRUE, acl, /*defaulted=*/FALSE));
}

// Adds `distance` to every pointer of the head that is set.
void MovePointers(KivBasDescriptorHead& head, uintptr_t distance) {
  const auto move = [distance]<typename T>(T*& pointer) {
    if (pointer) pointer = reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(pointer) + distance);
  };
  move(head.attributes.lpSecurityDescriptor);
  move(head.descriptor.Owner);
  move(head.descriptor.Group);
  move(head.descriptor.Sacl);
  move(head.descriptor.Dacl);
}

// The bytes from an offset to the end of the block; none when no part can start there.
KivBasByteView PartAt(KivBasByteView block, const void* stored_offset) {
  const auto offset = reinterpret_cast<uintptr_t>(stored_offset);
  return offset < sizeof(KivBasDescriptorHead) || offset % sizeof(DWORD) != 0 ? KivBasByteView() : block.Mid(offset);
}

bool SidFits(KivBasByteView block, const void* offset) {
  const KivBasByteView part = PartAt(block, offset);
  KivBasSid sid;
  return !offset || Succeeded(KivBasSid::FromNative(part.Data(), part.Size(), sid));
}

// The system's own check of a descriptor trusts the entries of a list, so they are read once here.
bool AclFits(KivBasByteView block, const void* offset) {
  if (!offset) return true;
  const KivBasByteView part = PartAt(block, offset);
  if (part.Size() < sizeof(ACL)) return false;
  const ACL& acl = *reinterpret_cast<const ACL*>(part.Data());
  KivBasVector<KivBasAceSpec> entries;
  KivBasMandatoryLabel label;
  return acl.AclSize <= part.Size() && Succeeded(KivBasReadAcl(acl, entries, label));
}

bool OffsetsFit(const KivBasDescriptorHead& head, KivBasByteView block) {
  const SECURITY_DESCRIPTOR& descriptor = head.descriptor;
  // In a self-relative descriptor the system would take our pointers for offsets.
  return reinterpret_cast<uintptr_t>(head.attributes.lpSecurityDescriptor) ==
             offsetof(KivBasDescriptorHead, descriptor) &&
         !(descriptor.Control & SE_SELF_RELATIVE) && SidFits(block, descriptor.Owner) &&
         SidFits(block, descriptor.Group) && AclFits(block, descriptor.Sacl) && AclFits(block, descriptor.Dacl);
}

}  // namespace

KivBasResult KivBasBuildDescriptorBlock(const KivBasSecurityDescriptor& source, KivBasByteVector& block) {
  const KivBasMandatoryLabel no_label;
  const KivBasMandatoryLabel& label = source.Parts() & LABEL_SECURITY_INFORMATION ? source.Label() : no_label;
  const std::span sacl(source.Sacl().begin(), source.Sacl().end());
  const std::span dacl(source.Dacl().begin(), source.Dacl().end());
  KIV_TRY(block.Resize(sizeof(KivBasDescriptorHead) + SizeOf(source.Owner()) + SizeOf(source.Group()) +
                       SizeOf(sacl, label) + SizeOf(dacl, no_label)));

  auto& [attributes, descriptor] = KivBasDescriptorHeadOf(block);
  attributes = {sizeof(SECURITY_ATTRIBUTES), &descriptor, /*bInheritHandle=*/FALSE};
  KIV_TRY(NtResult(RtlCreateSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)));
  uint8_t* next = block.Data() + sizeof(KivBasDescriptorHead);
  KIV_TRY(PlaceSid(RtlSetOwnerSecurityDescriptor, source.Owner(), descriptor, next));
  KIV_TRY(PlaceSid(RtlSetGroupSecurityDescriptor, source.Group(), descriptor, next));
  KIV_TRY(PlaceAcl(RtlSetSaclSecurityDescriptor, sacl, label, descriptor, next));
  KIV_TRY(PlaceAcl(RtlSetDaclSecurityDescriptor, dacl, no_label, descriptor, next));
  return KivBasIsValidDescriptor(&descriptor) ? BAS_OK : BAS_E_INVALIDARG;
}

KivBasResult KivBasWriteDescriptorBlock(KivBasStream& stream, SECURITY_INFORMATION parts,
                                        const KivBasByteVector& block) {
  KivBasByteVector copy;
  KIV_TRY(copy.Assign(block));
  MovePointers(KivBasDescriptorHeadOf(copy), 0 - reinterpret_cast<uintptr_t>(block.Data()));
  KIV_TRY(KivBasStreamWriteValue(stream, uint32_t{parts}));
  return KivBasStreamWriteBlob(stream, copy);
}

KivBasResult KivBasReadDescriptorBlock(KivBasStream& stream, SECURITY_INFORMATION& parts, KivBasByteVector& block) {
  uint32_t size = 0;
  KIV_TRY(KivBasStreamReadValue(stream, parts));
  KIV_TRY(KivBasStreamReadU64To32(stream, size));
  if (size < sizeof(KivBasDescriptorHead) || size > kMaxBlockSize) return BAS_E_INVALIDARG;
  KIV_TRY(block.Resize(size));
  KIV_TRY(stream.Read(block.Data(), size));
  if (!OffsetsFit(KivBasDescriptorHeadOf(block), block)) return BAS_E_INVALIDARG;
  MovePointers(KivBasDescriptorHeadOf(block), reinterpret_cast<uintptr_t>(block.Data()));
  return BAS_OK;
}
