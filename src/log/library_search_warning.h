#pragma once

#include "base/result.h"
#include "log/trace.h"

// Warns in a program's first log when its start could not restrict the library search (KivBasLibrarySearchRestriction
// gives the result): the program runs on, but a library put beside it could be loaded in place of the system's.
void LogWarnIfLibrarySearchOpen(const KivNamedLogger& logger, KivBasResult restriction);
