/*
 * Turns the restart flags and a delay into the shutdown call that suits the system.
 * KivBasRestartSystem enables the shutdown privilege and then goes one of two ways: ExitSession
 * for the systems that NeedsExitWindows picks out, and TimedShutdown with its countdown for the
 * others. Both reach Windows through the same KivBasShutdownCalls and load a function before they
 * call it.
 */
#include "worker/cleanup/restart.h"

#include "base/object/scope_guard.h"
#include "worker/cleanup/shutdown_calls.h"

namespace {

using enum KivBasRestartFlags;

constexpr uint32_t kMsPerSecond = 1000;
constexpr int kAttempts = 2;
constexpr int kNativeAttempts = 10;
constexpr uint32_t kNativePauseMs = 300;

// Version 5.0 is Windows 2000. Of Windows XP only the release without a service pack counts.
bool NeedsExitWindows(const KivBasOsInfo& os) {
  return (os.IsVersion(5, 0) && os.IsWorkstation()) || (KivBasIsWindowsXP(os) && os.service_pack_major == 0);
}

KivBasResult ResultOf(DWORD error) { return error == ERROR_SUCCESS ? BAS_OK : KivBasErrorFromWin32(error); }

KivBasResult ExitSession(KivBasRestartFlags flags, KivBasShutdownCalls& calls) {
  KIV_TRY(calls.Load(KivBasShutdownFunction::kExitWindows));
  // There is no second attempt on this way, so kInsist forces from the start. Without either flag
  // only programs that do not respond are forced.
  const UINT force = HasFlag(flags, kInsist) || HasFlag(flags, kForce) ? EWX_FORCE : EWX_FORCEIFHUNG;
  return ResultOf(calls.CallExitWindows(force | (HasFlag(flags, kReboot) ? EWX_REBOOT : EWX_POWEROFF)));
}

// A shutdown that warns the users and waits.
class TimedShutdown {
 public:
  TimedShutdown(uint32_t seconds, KivBasRestartFlags flags, KivBasShutdownCalls& calls)
      : seconds_(seconds), flags_(flags), calls_(calls) {}

  KivBasResult Run(const KivBasOsInfo& os) {
    KIV_TRY(calls_.Load(KivBasShutdownFunction::kInitiateSystemShutdown));
    // SHUTDOWN_HYBRID exists from Windows 8 (6.2) on, so older systems stay with the other
    // function even when kPreferInitiateShutdown is set.
    if (os.IsAtLeast(6, 2)) {
      KIV_TRY(calls_.Load(KivBasShutdownFunction::kInitiateShutdown));
      use_initiate_shutdown_ = HasFlag(flags_, kPreferInitiateShutdown);
    }
    bool session_active = true;
    // A query that fails counts as somebody logged on, so the shutdown is neither refused nor
    // forced on that ground.
    if (Failed(calls_.HasActiveSession(session_active))) session_active = true;
    return session_active || HasFlag(flags_, kInsist) ? Attempt(session_active) : KIV_E_RESTART_REFUSED;
  }

 private:
  KivBasResult Attempt(bool session_active) {
    // Without an active session this is reached only with kInsist, and there is nobody to ask, so
    // force is on at once.
    bool force = HasFlag(flags_, kForce) || !session_active;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      error = Initiate(force);
      if (error == ERROR_SUCCESS) break;
      if (error == ERROR_MACHINE_LOCKED || error == ERROR_BAD_LOGON_SESSION_STATE) {
        if (!HasFlag(flags_, kInsist)) return KIV_E_RESTART_REFUSED;
        // Takes effect in the second and last attempt. If that one meets the same error, the error
        // itself is returned, not the refusal.
        force = true;
      } else if (error == ERROR_NOT_READY && !session_active) {
        ShutDownNatively();
      }
    }
    return ResultOf(error);
  }

  DWORD Initiate(bool force) {
    const bool reboot = HasFlag(flags_, kReboot);
    if (!use_initiate_shutdown_) return calls_.CallInitiateSystemShutdown(seconds_, force, reboot);
    const DWORD ending = reboot ? SHUTDOWN_RESTART : SHUTDOWN_POWEROFF | SHUTDOWN_HYBRID;
    return calls_.CallInitiateShutdown(seconds_, ending | (force ? SHUTDOWN_FORCE_OTHERS : 0));
  }

  // Ten calls with 300 ms after each hold the caller for about three seconds. Attempt then asks
  // Windows again, or gives up with ERROR_NOT_READY if that was its last try.
  void ShutDownNatively() {
    for (int attempt = 0; attempt < kNativeAttempts; ++attempt) {
      (void)calls_.NtShutdown(HasFlag(flags_, kReboot));
      calls_.Pause(kNativePauseMs);
    }
  }

  const uint32_t seconds_;
  const KivBasRestartFlags flags_;
  KivBasShutdownCalls& calls_;
  bool use_initiate_shutdown_ = false;
};

}  // namespace

KivBasResult KivBasRestartSystem(int32_t timeout_ms, KivBasRestartFlags flags) {
  KivBasSystemShutdownCalls calls;
  return KivBasRestartSystem(timeout_ms, flags, BasOsInfo(), calls);
}

KivBasResult KivBasRestartSystem(int32_t timeout_ms, KivBasRestartFlags flags, const KivBasOsInfo& os,
                                 KivBasShutdownCalls& calls) {
  if (timeout_ms < 0) return BAS_E_INVALIDARG;
  KIV_TRY(calls.EnablePrivilege(true));
  // Set up only once the privilege is on, so that each return below turns it off again.
  const KivBasScopeGuard disable([&] { return calls.EnablePrivilege(false); });

  // The delay is not used on this way.
  if (NeedsExitWindows(os)) return ExitSession(flags, calls);
  // Unsigned, so that adding 999 cannot overflow even for the largest delay. 1500 ms gives 2499 /
  // 1000 = 2 seconds, 1 ms gives 1, and 0 stays 0.
  const uint32_t seconds = (static_cast<uint32_t>(timeout_ms) + kMsPerSecond - 1) / kMsPerSecond;
  return TimedShutdown(seconds, flags, calls).Run(os);
}
