#pragma once

#include "system/files/open_file.h"

// Opens the entry of that name and never what it points to, whatever the request's options. Where the system follows a
// link although it was told not to, the answer is STATUS_NOT_SUPPORTED and the target is left alone.
NTSTATUS KivBasOpenWithoutFollowing(HANDLE parent, const UNICODE_STRING& name, KivBasOpenRequest request,
                                    KivBasHandle& file);

// Whether the open file is a reparse point. One on a file system that knows none is not.
NTSTATUS KivBasQueryIsLink(HANDLE file, bool& is_link);
