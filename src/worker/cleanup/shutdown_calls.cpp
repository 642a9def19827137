/*
 * Finds the Windows shutdown functions at run time and calls them, so that the program does not
 * need them all to exist in order to start. Load fills the pointer that the matching Call uses,
 * and the pointers are null until then, so Load must have succeeded first. The Call operations all
 * answer a Win32 error, but get it in two ways: from GetLastError through ErrorOf, or straight
 * from InitiateShutdownW.
 */
#include "worker/cleanup/shutdown_calls.h"

#include <algorithm>

#include "base/native/ntdll_shutdown.h"
#include "base/sync/timeout.h"
#include "system/security/token.h"

#include <reason.h>
#include <wtsapi32.h>

namespace {

constexpr DWORD kReason = SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION;
// The only version that WTSEnumerateSessions accepts.
constexpr DWORD kSessionListVersion = 1;

// A call that failed without saying why has failed all the same.
DWORD ErrorOf(BOOL succeeded) {
  if (succeeded) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  // An answer of ERROR_SUCCESS would make the caller take the failed call for a shutdown under way
  // and stop trying.
  return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
}

}  // namespace

// `was_enabled` is written only on success.
KivBasResult KivBasEnableShutdownPrivilege(bool enable, bool& was_enabled) {
  using enum KivBasPrivilegeState;
  KivBasPrivilegeState previous = kDisabled;
  KIV_TRY(KivBasEnableUserPrivilege(KivBasPrivilege::kShutdown, enable ? kEnabled : kDisabled, &previous));
  was_enabled = previous == kEnabled;
  return BAS_OK;
}

KivBasResult KivBasHasActiveSession(bool& active) {
  KivBasLoadedModule library;
  decltype(&WTSEnumerateSessionsA) enumerate = nullptr;
  decltype(&WTSFreeMemory) free_memory = nullptr;
  KIV_TRY(library.LoadSystemModule(L"wtsapi32.dll"));
  KIV_TRY(library.GetProcAddress("WTSEnumerateSessionsA", enumerate));
  // Looked up before the list is fetched, so that there is never a list that cannot be freed.
  KIV_TRY(library.GetProcAddress("WTSFreeMemory", free_memory));

  WTS_SESSION_INFOA* sessions = nullptr;
  DWORD count = 0;
  if (!enumerate(WTS_CURRENT_SERVER_HANDLE, 0, kSessionListVersion, &sessions, &count)) return KivBasLastError();
  // A session that is logged on but disconnected does not count, and an empty list gives false.
  // After a failure above, `active` keeps the caller's value.
  active = std::any_of(sessions, sessions + count, [](const auto& session) { return session.State == WTSActive; });
  free_memory(sessions);
  return BAS_OK;
}

KivBasResult KivBasNtShutdown(bool reboot) {
  return NtResult(ZwShutdownSystem(reboot ? ShutdownReboot : ShutdownPowerOff));
}

KivBasResult KivBasSystemShutdownCalls::EnablePrivilege(bool enable) {
  bool was_enabled = false;
  return KivBasEnableShutdownPrivilege(enable, was_enabled);
}

KivBasResult KivBasSystemShutdownCalls::Load(KivBasShutdownFunction function) {
  if (function == KivBasShutdownFunction::kExitWindows) {
    KIV_TRY(user32_.LoadSystemModule(L"user32.dll"));
    return user32_.GetProcAddress("ExitWindowsEx", exit_windows_);
  }
  // Two functions come from this library, and a caller may load both, so it is loaded only for the
  // first.
  if (!advapi32_.handle()) KIV_TRY(advapi32_.LoadSystemModule(L"advapi32.dll"));
  return function == KivBasShutdownFunction::kInitiateShutdown
             ? advapi32_.GetProcAddress("InitiateShutdownW", initiate_shutdown_)
             : advapi32_.GetProcAddress("InitiateSystemShutdownExW", initiate_system_shutdown_);
}

DWORD KivBasSystemShutdownCalls::CallExitWindows(UINT flags) { return ErrorOf(exit_windows_(flags, kReason)); }

DWORD KivBasSystemShutdownCalls::CallInitiateSystemShutdown(uint32_t seconds, bool force, bool reboot) {
  // A null machine name means the local computer.
  return ErrorOf(initiate_system_shutdown_(nullptr, L"", seconds, force, reboot, kReason));
}

DWORD KivBasSystemShutdownCalls::CallInitiateShutdown(uint32_t seconds, DWORD flags) {
  // This function returns its error itself instead of a BOOL, so ErrorOf would read it the wrong
  // way round.
  return initiate_shutdown_(nullptr, L"", seconds, flags, kReason);
}

void KivBasSystemShutdownCalls::Pause(uint32_t milliseconds) { BasSleep(milliseconds); }
