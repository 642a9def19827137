#pragma once

#include <cstdint>

#include "base/result.h"
#include "system/security/sid.h"

enum class KivBasAceKind : uint32_t { kAllowed, kDenied };

enum class KivBasIntegrityLevel : uint32_t { kUntrusted, kLow, kMedium, kHigh, kSystem, kProtectedProcess };

// The flags of an entry that files and subfolders both inherit.
inline constexpr uint32_t kKivBasAceInheritedByChildren = 0x3;

// A mandatory integrity label. One without a SID is no label.
struct KivBasMandatoryLabel {
  // BAS_E_INVALIDARG for a SID that names none of the levels.
  static KivBasResult FromSid(const KivBasSid& sid, uint32_t flags, KivBasMandatoryLabel& label);

  bool IsPresent() const { return sid.IsPresent(); }

  KivBasSidSpec sid;
  uint32_t flags = 0;
};

// One entry of an access list. `flags` are those of Windows' ACE header.
struct KivBasAceSpec {
  static constexpr KivBasAceSpec Init(const KivBasSidSpec& sid, uint32_t mask, KivBasAceKind kind, uint32_t flags) {
    return {kind, flags, mask, sid};
  }

  static KivBasResult InitMandatoryLabel(KivBasIntegrityLevel level, uint32_t flags, KivBasMandatoryLabel& label);

  KivBasAceKind kind = KivBasAceKind::kAllowed;
  uint32_t flags = 0;
  uint32_t mask = 0;
  KivBasSidSpec sid;
};
