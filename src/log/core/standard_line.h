#pragma once

#include "base/text/string.h"
#include "log/core/record.h"

// Sets `out` to the line of the log files, without a terminator:
//   [logger] SEVERITY date time host PID:1 THID:2 ID:file:line.build.revision.product MSG:message
KivBasResult LogFormatStandardLine(const KivLogRecord& record, KivBasString& out);

// The computer's name, which is looked up until that has once succeeded. It stays valid for the life of the module.
KivBasResult LogGetHostName(KivBasStringView& name);
