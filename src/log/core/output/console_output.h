#pragma once

#include "base/encoding/encoding.h"
#include "base/result.h"
#include "base/text/string_view.h"

enum class KivLogConsoleTarget { kStandardOutput, kStandardError };

// Writes the text to a standard handle and to an attached debugger. Texts of different threads do not mix, and a
// process without that handle succeeds.
KivBasResult LogConsoleWrite(KivLogConsoleTarget target, KivBasStringView text, KivBasEncoding encoding);

// Does nothing unless the process is being debugged.
KivBasResult LogDebuggerWrite(KivBasStringView text);
