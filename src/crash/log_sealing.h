#pragma once

#include "base/text/string.h"
#include "log/deliverable.h"

// Two ways to hide a log message from everybody but the holder of the private key that belongs to the build's sealing
// key. Each appends to `out`. Any thread may call them once KivLogRootInitSealed has run.

// Makes the process's session key, and the log line that holds it sealed.
KivBasResult KivLogRootInitSealed(KivBasString& session_line);

// 'b' and the Base64 of RSA blocks.
KivBasResult KivLogSealValue(const KivBasString& text, KivBasString& out);

// 'd', the run number, the count of bytes, and their Base64 under Blowfish with the session key.
KivBasResult KivLogFormatSealedValue32(const KivBasString& text, KivBasString& out);

// 'c', the run number and the sealed Base64 of the session key.
KivBasResult KivLogFormatSealedCounter(KivBasString& out);

inline constexpr KivLogDeliverable kSealedSetupLog{
    .on_root_start = KivLogRootInitSealed, .seal = KivLogSealValue, .encrypt = KivLogFormatSealedValue32};
