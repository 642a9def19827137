#pragma once

// Log files and their lock files are shared by all processes that log, whatever their user and integrity level.

#include "base/native/handle.h"
#include "base/text/string_view.h"

// Opens for synchronous use. A missing file is created with an access list that lets everybody write.
KivBasResult LogOpenSharedFile(KivBasStringView path, ACCESS_MASK access, ULONG share, KivBasHandle& file);

// Creates the file, unless it exists, with this creation time. Left to itself, the file system would hand on the time
// of a file that had the name a moment ago.
KivBasResult LogCreateFreshFile(KivBasStringView path, uint64_t creation_time);

// Frees the name at once, even while another process has the file open.
KivBasResult LogDeleteFileViaTemp(KivBasStringView path);
