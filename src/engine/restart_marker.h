#pragma once

#include <cstdint>

#include "base/text/string.h"
#include "engine/variables.h"
#include "log/trace.h"

// The marker that a run which asked for a restart leaves in the backup folder counts only until Windows starts again:
// also where the run ended before it could ask for the marker's delete at the restart. It holds the system's boot time
// and the system time at which it was written, as "BOOT WRITTEN" in decimal units of 100 ns since 1601 (BOOT is 0
// where the system could not say when it started). A marker of the older form holds BOOT alone. Any thread may call
// these.
enum class KivSetupRestartMarker { kNone, kOfThisBoot, kOfEarlierBoot };

// What a marker left now holds.
KivBasResult SetupRestartMarkerText(KivBasString& text);

// The text of a marker left at `written` (system time) in the boot that started at `boot_time`, 0 where unknown.
KivBasResult SetupFormatRestartMarker(uint64_t boot_time, uint64_t written, KivBasString& text);

// Whether a marker that holds `text` is of the boot that started at `boot_time`, as the system tells it now. The
// system moves its boot time with every change of the clock, so a marker that names when it was written is of an
// earlier boot only where the system started more than a second after that moment. One of the older form counts only
// where it names the boot time within a second; one that names no boot counts as one of an earlier boot.
KivSetupRestartMarker SetupJudgeRestartMarker(KivBasStringView text, uint64_t boot_time);

// A marker that someone other than the worker could have left counts as none.
KivSetupRestartMarker SetupFindRestartMarker(KivSetupVariables& variables, KivNamedLogger logger);
