#include "system/security/sid.h"

#include <algorithm>

#include "base/text/string.h"
#include "system/security/token.h"

namespace {

constexpr uint8_t kNullAuthority = 0;
constexpr uint8_t kWorldAuthority = 1;
constexpr uint8_t kLocalAuthority = 2;
constexpr uint8_t kCreatorAuthority = 3;
constexpr uint8_t kNtAuthority = 5;
constexpr uint32_t kBuiltIn = SECURITY_BUILTIN_DOMAIN_RID;

// Consecutive type numbers whose SIDs differ only in a consecutive last sub-authority.
struct SidRun {
  int32_t first_type;
  int32_t last_type;
  uint8_t authority;
  uint8_t sub_authority_count;  // With two, the first is the built-in domain.
  uint32_t first_rid;
};

constexpr SidRun kSidRuns[] = {
    {0, 0, kNullAuthority, 1, SECURITY_NULL_RID},
    {1, 1, kWorldAuthority, 1, SECURITY_WORLD_RID},
    {2, 2, kLocalAuthority, 1, SECURITY_LOCAL_RID},
    {3, 6, kCreatorAuthority, 1, SECURITY_CREATOR_OWNER_RID},
    {7, 7, kNtAuthority, 0, 0},
    {8, 11, kNtAuthority, 1, SECURITY_DIALUP_RID},
    {12, 20, kNtAuthority, 1, SECURITY_SERVICE_RID},
    {22, 24, kNtAuthority, 1, SECURITY_LOCAL_SYSTEM_RID},
    {25, 25, kNtAuthority, 1, kBuiltIn},
    {26, 34, kNtAuthority, 2, DOMAIN_ALIAS_RID_ADMINS},
    {35, 37, kNtAuthority, 2, DOMAIN_ALIAS_RID_PREW2KCOMPACCESS},
    {38, 40, kNtAuthority, 2, DOMAIN_USER_RID_ADMIN},
    {41, 49, kNtAuthority, 2, DOMAIN_GROUP_RID_ADMINS},
};

// The types above this one are made on request, but no SID is recognised as one of them.
constexpr int32_t kLastRecognisedType = 37;

KivBasSidSpec SpecInRun(const SidRun& run, int32_t number) {
  const KivBasSidType type{number};
  const uint32_t rid = run.first_rid + (number - run.first_type);
  if (run.sub_authority_count == 0) return KivBasSidSpec::Init(type, run.authority, {});
  if (run.sub_authority_count == 1) return KivBasSidSpec::Init(type, run.authority, {rid});
  return KivBasSidSpec::Init(type, run.authority, {kBuiltIn, rid});
}

KivBasResult ReadTokenSid(KivBasSidType type, KivBasSid& sid) {
  KivBasToken token;
  KIV_TRY(type == KivBasSidType::kThreadUser ? token.OpenOfCurrentThread(TOKEN_READ)
                                             : token.OpenOfCurrentProcess(TOKEN_READ));
  return type == KivBasSidType::kProcessPrimaryGroup ? token.GetPrimaryGroup(sid) : token.GetUser(sid);
}

KivBasSidType Classify(const KivBasSid& sid) {
  if (sid.authority.back() == kNullAuthority) return KivBasSidType::kNull;
  for (const SidRun& run : kSidRuns) {
    for (int32_t number = run.first_type; number <= std::min(run.last_type, kLastRecognisedType); ++number) {
      if (SpecInRun(run, number).sid == sid) return KivBasSidType{number};
    }
  }
  for (KivBasSidType type : {KivBasSidType::kProcessUser, KivBasSidType::kProcessPrimaryGroup}) {
    KivBasSid own;
    if (Succeeded(ReadTokenSid(type, own)) && own == sid) return type;
  }
  return KivBasSidType::kOther;
}

}  // namespace

KivBasResult KivBasSid::FromNative(const void* native, uint32_t available, KivBasSid& sid) {
  if (!native || available < kHeaderSize) return BAS_E_INVALIDARG;
  const auto* bytes = static_cast<const uint8_t*>(native);
  KivBasSid copy;
  KivBasCopyElements(static_cast<uint8_t*>(copy.Native()), bytes, kHeaderSize);
  if (copy.revision != SID_REVISION || copy.sub_authority_count > kMaxSubAuthorities || copy.Size() > available) {
    return BAS_E_INVALIDARG;
  }
  KivBasCopyElements(static_cast<uint8_t*>(copy.Native()), bytes, copy.Size());
  sid = copy;
  return BAS_OK;
}

void KivBasSid::CopyFromSpec(KivBasSidSpec& spec) const { spec = {Classify(*this), *this}; }

KivBasResult KivBasSidSpec::FromWellKnownType(KivBasSidType type, KivBasSidSpec& spec) {
  if (type >= KivBasSidType::kProcessUser && type <= KivBasSidType::kThreadUser) {
    KIV_TRY(ReadTokenSid(type, spec.sid));
    spec.type = type;
    return BAS_OK;
  }
  const auto number = static_cast<int32_t>(type);
  for (const SidRun& run : kSidRuns) {
    if (number < run.first_type || number > run.last_type) continue;
    spec = SpecInRun(run, number);
    return BAS_OK;
  }
  return BAS_E_NOT_AVAILABLE;
}

KivBasResult KivBasSidToString(const KivBasSid& sid, KivBasStringBuffer text) {
  KivBasString formatted;
  KIV_TRY(formatted.Format(L"S-%u-%u", uint32_t{sid.revision}, uint32_t{sid.authority.back()}));
  for (uint32_t i = 0; i < sid.sub_authority_count; ++i) {
    KIV_TRY(formatted.AppendFormat(L"-%u", sid.sub_authorities[i]));
  }
  return text.MoveFrom(formatted.AsStringBuffer());
}
