#pragma once

#include "base/text/string.h"
#include "engine/variables.h"
#include "log/trace.h"

// The marker that a run which asked for a restart leaves in the backup folder holds the system's boot time, so that it
// counts only until Windows starts again: also where the run ended before it could ask for the marker's delete at the
// restart. Any thread may call these.
enum class KivSetupRestartMarker { kNone, kOfThisBoot, kOfEarlierBoot };

// What a marker left now holds.
KivBasResult SetupRestartMarkerText(KivBasString& text);

// A marker that someone other than the worker could have left counts as none, and one that names no boot as one of
// an earlier boot.
KivSetupRestartMarker SetupFindRestartMarker(KivSetupVariables& variables, KivNamedLogger logger);
