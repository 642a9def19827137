#pragma once

#include "base/enum_flags.h"
#include "base/native/os_info.h"

class KivBasShutdownCalls;

// Nobody is logged on, or Windows will not end the sessions without force.
inline constexpr KivBasResult KIV_E_RESTART_REFUSED{0xE0010066};

enum class KivBasRestartFlags : uint32_t {
  kNone = 0,
  kForce = 1,   // Closes applications without asking.
  kReboot = 2,  // Without it the machine is switched off.
  kInsist = 4,  // Also when nobody is logged on, and again with force when Windows asks for that.
  kPreferInitiateShutdown = 8,
};
KIV_ENUM_FLAGS(KivBasRestartFlags);

// Starts the shutdown and returns. The time is rounded up to seconds; a negative one gives BAS_E_INVALIDARG.
KivBasResult KivBasRestartSystem(int32_t timeout_ms, KivBasRestartFlags flags);

// The same on a given system.
KivBasResult KivBasRestartSystem(int32_t timeout_ms, KivBasRestartFlags flags, const KivBasOsInfo& os,
                                 KivBasShutdownCalls& calls);
