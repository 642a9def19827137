#pragma once

// What tells one open file from another, and the name that reaches the very file that a handle holds.

#include "base/native/handle.h"
#include "base/text/string.h"

// The same file on the same volume, whatever the names by which the two handles were opened.
KivBasResult KivBasIsSameFile(HANDLE one, HANDLE other, bool& same);

// The drive or network path of an open file as the system names it, with every link on the way resolved. While the
// file is held without sharing deletes, neither it nor a folder on that way can be renamed, so the name stays its own.
KivBasResult KivBasGetOpenFilePath(HANDLE file, KivBasString& path);
