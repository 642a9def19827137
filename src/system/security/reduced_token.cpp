#include "system/security/reduced_token.h"

#include "base/native/ntdll_security.h"
#include "system/security/ace.h"
#include "system/security/advapi32.h"
#include "system/security/token.h"

namespace {

constexpr ACCESS_MASK kStartAccess = TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY;

KivBasResult AppendWellKnown(KivBasSidType type, KivBasVector<KivBasSid>& sids) {
  KivBasSidSpec spec;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(type, spec));
  return sids.PushBack(spec.sid);
}

KivBasResult ListRestrictingSids(const KivBasToken& own, const KivBasSid& administrators,
                                 KivBasVector<KivBasSid>& sids) {
  KIV_TRY(own.GetGroups(sids));
  sids.EraseIf([&](const KivBasSid& group) { return group == administrators; });
  KIV_TRY(AppendWellKnown(KivBasSidType::kRestrictedCode, sids));

  // LocalSystem is in no group that may read the system's files once the administrators are gone.
  KivBasSid user;
  KivBasSidSpec identity;
  KIV_TRY(own.GetUser(user));
  user.CopyFromSpec(identity);
  return identity.type == KivBasSidType::kLocalSystem ? AppendWellKnown(KivBasSidType::kUsers, sids) : BAS_OK;
}

}  // namespace

KivBasResult KivBasCreateRestrictedToken(KivBasHandle& token) {
  token.Reset();
  KivBasToken own;
  KIV_TRY(own.OpenOfCurrentProcess(kStartAccess | READ_CONTROL));
  if (own.IsSandboxInert()) return BAS_OK;

  KivBasSidSpec administrators;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(KivBasSidType::kAdministrators, administrators));
  KivBasVector<KivBasSid> restricting;
  KIV_TRY(ListRestrictingSids(own, administrators.sid, restricting));
  KivBasAdvapi32ModuleRef advapi32;
  KIV_TRY(advapi32.AcquireGlobal());
  return advapi32->CreateRestrictedToken(own.Get(), administrators.sid, restricting, token);
}

KivBasResult KivBasCreateLowIntegrityToken(KivBasHandle& token) {
  constexpr ACCESS_MASK kAccess = kStartAccess | TOKEN_ADJUST_DEFAULT;
  KivBasToken own;
  KIV_TRY(own.OpenOfCurrentProcess(kAccess));
  const OBJECT_ATTRIBUTES attributes{.Attributes = 0};
  KivBasHandle lowered;
  KIV_TRY(NtResult(
      ZwDuplicateToken(own.Get(), kAccess, &attributes, /*effective_only=*/TRUE, TokenPrimary, lowered.Receive())));

  KivBasMandatoryLabel low;
  KIV_TRY(KivBasAceSpec::InitMandatoryLabel(KivBasIntegrityLevel::kLow, 0, low));
  const TOKEN_MANDATORY_LABEL level{{low.sid.sid.Native(), SE_GROUP_INTEGRITY}};
  KIV_TRY(
      NtResult(ZwSetInformationToken(lowered.Get(), TokenIntegrityLevel, &level, sizeof(level) + low.sid.sid.Size())));
  token = std::move(lowered);
  return BAS_OK;
}
