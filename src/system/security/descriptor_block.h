#pragma once

// The built form of a security descriptor is one block: the head below, then the owner, the group, the SACL and the
// DACL, to which the head points. On a stream the pointers are offsets from the start of the block.

#include "base/containers/vector.h"
#include "base/native/windows.h"

class KivBasSecurityDescriptor;
class KivBasStream;

struct KivBasDescriptorHead {
  SECURITY_ATTRIBUTES attributes;
  SECURITY_DESCRIPTOR descriptor;
};

inline KivBasDescriptorHead& KivBasDescriptorHeadOf(KivBasByteVector& block) {
  return *reinterpret_cast<KivBasDescriptorHead*>(block.Data());
}

KivBasResult KivBasBuildDescriptorBlock(const KivBasSecurityDescriptor& source, KivBasByteVector& block);

KivBasResult KivBasWriteDescriptorBlock(KivBasStream& stream, SECURITY_INFORMATION parts,
                                        const KivBasByteVector& block);

// BAS_E_INVALIDARG unless everything that the head points to lies inside the block.
KivBasResult KivBasReadDescriptorBlock(KivBasStream& stream, SECURITY_INFORMATION& parts, KivBasByteVector& block);
