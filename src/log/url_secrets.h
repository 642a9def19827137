#pragma once

#include "base/text/string.h"

// A URL may carry secrets: a user, a password or a token before its host's "@", and a token in its query. The log
// shows `***` in their place, so `http://user:secret@host/a?token=x` as `http://***@host/a?***`; everything that
// traces a URL, or a line that may hold one, goes through here.

// Copies text, a line of a protocol or a URL alone, with each URL in it masked. A URL ends at a blank, a quote or the
// line's end.
KivBasResult KivLogMaskUrls(KivBasStringViewA text, KivBasStringA& masked);
// A URL, or text that holds some, as the log may show it; without memory for that, nothing of it.
KivBasString KivLogUrl(KivBasStringView url);
