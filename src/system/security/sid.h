#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "base/result.h"
#include "base/text/string_buffer.h"

struct KivBasSidSpec;

// Numbered identities. 0 to 20 and 22 to 37 are Windows' WELL_KNOWN_SID_TYPE numbers, and 38 to 49 are its account
// relative ids below the built-in domain; those that we never name are reached by a cast.
enum class KivBasSidType : int32_t {
  kNone = -1,
  kNull = 0,
  kEveryone = 1,
  kCreatorOwner = 3,
  kAnonymous = 13,
  kRestrictedCode = 18,
  kLocalSystem = 22,
  kLocalService = 23,
  kNetworkService = 24,
  kAdministrators = 26,
  kUsers = 27,
  kOther = 61,
  kProcessUser = 62,
  kProcessPrimaryGroup = 63,
  kThreadUser = 64,
};

// A security identifier as a plain value, laid out like Windows' SID with room for the longest one.
struct KivBasSid {
  static constexpr uint32_t kHeaderSize = 8;
  static constexpr uint32_t kMaxSubAuthorities = 15;

  // Copies the SID at `native`, of which no more than `available` bytes are read; BAS_E_INVALIDARG when it is
  // malformed.
  static KivBasResult FromNative(const void* native, uint32_t available, KivBasSid& sid);

  // Gives the SID together with the number of the identity that it names.
  void CopyFromSpec(KivBasSidSpec& spec) const;

  // For system calls, which take a SID without const but only read it.
  void* Native() const { return const_cast<KivBasSid*>(this); }
  uint32_t Size() const { return kHeaderSize + sub_authority_count * sizeof(uint32_t); }
  bool operator==(const KivBasSid&) const = default;

  uint8_t revision = 1;
  uint8_t sub_authority_count = 0;
  std::array<uint8_t, 6> authority{};
  std::array<uint32_t, kMaxSubAuthorities> sub_authorities{};  // Unused ones are zero.
};

// A SID and the number of its identity. The type kNone means that there is no SID.
struct KivBasSidSpec {
  static constexpr KivBasSidSpec Init(KivBasSidType type, uint8_t authority,
                                      std::initializer_list<uint32_t> sub_authorities) {
    KivBasSidSpec spec{type, {}};
    spec.sid.authority.back() = authority;
    for (uint32_t value : sub_authorities) spec.sid.sub_authorities[spec.sid.sub_authority_count++] = value;
    return spec;
  }

  // BAS_E_NOT_AVAILABLE for a number that stands for no single SID.
  static KivBasResult FromWellKnownType(KivBasSidType type, KivBasSidSpec& spec);

  bool IsPresent() const { return type != KivBasSidType::kNone; }

  KivBasSidType type = KivBasSidType::kNone;
  KivBasSid sid;
};

// The text form, such as "S-1-5-32-544".
KivBasResult KivBasSidToString(const KivBasSid& sid, KivBasStringBuffer text);
