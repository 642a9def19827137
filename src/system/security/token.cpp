#include "system/security/token.h"

#include <span>

#include "base/native/ntdll_security.h"

namespace {

// Queries one of the classes whose answer is a pointer to a SID that follows it.
KivBasResult QuerySid(HANDLE token, TOKEN_INFORMATION_CLASS kind, KivBasSid& sid) {
  struct {
    SID_AND_ATTRIBUTES head;
    KivBasSid room;
  } answer{};
  ULONG size = 0;
  KIV_TRY(NtResult(ZwQueryInformationToken(token, kind, &answer, sizeof(answer), &size)));
  return KivBasSid::FromNative(answer.head.Sid, sizeof(KivBasSid), sid);
}

}  // namespace

KivBasResult KivBasToken::OpenOfCurrentProcess(ACCESS_MASK access) { return OpenOfProcess(NtCurrentProcess(), access); }

KivBasResult KivBasToken::OpenOfProcess(HANDLE process, ACCESS_MASK access) {
  return NtResult(ZwOpenProcessToken(process, access, handle_.Receive()));
}

KivBasResult KivBasToken::OpenOfCurrentThread(ACCESS_MASK access) {
  return NtResult(ZwOpenThreadToken(NtCurrentThread(), access, /*open_as_self=*/TRUE, handle_.Receive()));
}

KivBasResult KivBasToken::GetUser(KivBasSid& user) const { return QuerySid(Get(), TokenUser, user); }

KivBasResult KivBasToken::GetPrimaryGroup(KivBasSid& group) const { return QuerySid(Get(), TokenPrimaryGroup, group); }

KivBasResult KivBasToken::GetGroups(KivBasVector<KivBasSid>& groups) const {
  ULONG size = 0;
  const NTSTATUS status = ZwQueryInformationToken(Get(), TokenGroups, nullptr, 0, &size);
  if (status != STATUS_BUFFER_TOO_SMALL) KIV_TRY(NtResult(status));
  KivBasByteVector answer;
  KIV_TRY(answer.Resize(size + sizeof(TOKEN_GROUPS)));
  KIV_TRY(NtResult(ZwQueryInformationToken(Get(), TokenGroups, answer.Data(), answer.Size(), &size)));

  const auto* listed = reinterpret_cast<const TOKEN_GROUPS*>(answer.Data());
  groups.Clear();
  for (const SID_AND_ATTRIBUTES& group : std::span(&listed->Groups[0], listed->GroupCount)) {
    KivBasSid sid;
    KIV_TRY(KivBasSid::FromNative(group.Sid, sizeof(KivBasSid), sid));
    KIV_TRY(groups.PushBack(sid));
  }
  return BAS_OK;
}

bool KivBasToken::IsSandboxInert() const {
  ULONG inert = 0;
  ULONG size = 0;
  return NtSuccess(ZwQueryInformationToken(Get(), TokenSandBoxInert, &inert, sizeof(inert), &size)) && inert != 0;
}

KivBasResult KivBasToken::IsElevated(bool& elevated) const {
  TOKEN_ELEVATION answer{};
  ULONG size = 0;
  KIV_TRY(NtResult(ZwQueryInformationToken(Get(), TokenElevation, &answer, sizeof(answer), &size)));
  elevated = answer.TokenIsElevated != 0;
  return BAS_OK;
}

KivBasResult KivBasEnableUserPrivilege(KivBasPrivilege privilege, KivBasPrivilegeState state,
                                       KivBasPrivilegeState* previous) {
  KivBasToken token;
  KIV_TRY(token.OpenOfCurrentProcess(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY | TOKEN_QUERY_SOURCE));
  const DWORD attributes = state == KivBasPrivilegeState::kEnabled ? SE_PRIVILEGE_ENABLED : 0;
  const TOKEN_PRIVILEGES change{1, {{{static_cast<DWORD>(privilege), 0}, attributes}}};
  TOKEN_PRIVILEGES before{};
  ULONG size = 0;
  const NTSTATUS status =
      ZwAdjustPrivilegesToken(token.Get(), /*disable_all=*/FALSE, &change, sizeof(before), &before, &size);
  KIV_TRY(status == STATUS_NOT_ALL_ASSIGNED ? BAS_E_ACCESS_DENIED : NtResult(status));
  // Only a privilege that has changed is listed.
  const bool was_enabled = (before.PrivilegeCount ? before : change).Privileges[0].Attributes & SE_PRIVILEGE_ENABLED;
  if (previous) *previous = was_enabled ? KivBasPrivilegeState::kEnabled : KivBasPrivilegeState::kDisabled;
  return BAS_OK;
}
