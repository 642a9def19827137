#pragma once

// Renames that put something in the place of a file. Windows refuses to rename anything onto a read-only file, and the
// copy of a read-only file is read-only itself, so without this a copy of a package's read-only file could neither be
// replaced nor put back. Every rename that replaces goes through it.

#include "base/object/callable.h"
#include "system/files/checked_folder.h"

// Runs `rename`, which renames something onto the entry `name` of an open folder, replacing it. Where that is refused
// and the entry is a read-only file, its attribute is cleared and `rename` runs once more. The attribute is cleared
// through a handle that shows the file to be no link with no other name: by its path the attribute of whatever file
// the name leads to would change, one that another user shares too, and such a file gives BAS_E_NOT_SUPPORTED. A file
// that is open cannot be replaced either, so that handle is closed again before the second try. Unless that succeeds
// the attribute comes back, on the same file only.
KivBasResult KivBasRenameOnto(const KivBasCheckedFolder& folder, KivBasStringView name,
                              const KivBasCallable<KivBasResult()>& rename);
