#pragma once

// package_bck.cfg, the backups that a repair copies into the install folder and the marker of a pending restart lie
// below <common application data>\Kiv, where another user may have made a folder first and keep the right to change
// what the worker writes.

#include "base/result.h"
#include "base/text/string_view.h"
#include "log/trace.h"

// Succeeds when the file may be taken: it lies elsewhere, or neither it nor a folder from Kiv down can be changed by
// anyone but those trusted to change it (KivBasTrustedToChange). One that could, or that cannot be judged, is traced
// and counts as absent, as does one that is not there: BAS_E_FILE_NOT_FOUND.
KivBasResult SetupRequireProtectedData(KivBasStringView path, KivNamedLogger logger);
// The same, but a file that cannot be judged for another reason, as while another process holds it, gives that
// failure: for a reader that must not go on as if the file were absent.
KivBasResult SetupJudgeProtectedData(KivBasStringView path, KivNamedLogger logger);
