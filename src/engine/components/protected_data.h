#pragma once

// package_bck.cfg, the backups that a repair copies into the install folder and the marker of a pending restart lie
// below <common application data>\Kiv, where another user may have made a folder first and keep the right to change
// what the worker writes.

#include "base/result.h"
#include "base/text/string.h"
#include "log/trace.h"

// Succeeds when the file may be taken: it lies elsewhere, or neither it nor a folder from Kiv down can be changed by
// anyone but those trusted to change it (KivBasTrustedToChange). One that could, or that cannot be judged, is traced
// and counts as absent, as does one that is not there: BAS_E_FILE_NOT_FOUND.
KivBasResult SetupRequireProtectedData(KivBasStringView path, KivNamedLogger logger);
// The same, but a file that cannot be judged for another reason, as while another process holds it, gives that
// failure: for a reader that must not go on as if the file were absent.
KivBasResult SetupJudgeProtectedData(KivBasStringView path, KivNamedLogger logger);

// Reads the text of such a file through the very handle that was judged, so that nothing can be put in its place
// between the judgement and the read. One that is not there gives BAS_E_FILE_NOT_FOUND; one that could be changed by
// others, or a link, is traced and gives BAS_E_NOT_OWNER or BAS_E_NOT_SUPPORTED.
KivBasResult SetupReadProtectedText(KivBasStringView path, KivBasString& text, KivNamedLogger logger);

// Whether a judgement or a read of such a file refused it rather than failed.
inline bool SetupIsRefusal(KivBasResult result) { return result == BAS_E_NOT_OWNER || result == BAS_E_NOT_SUPPORTED; }
