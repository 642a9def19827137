#pragma once

// Removal of files and directories. A link is removed itself and never followed.

#include <cstdint>

#include "base/enum_flags.h"
#include "base/result.h"
#include "base/text/string_view.h"

// Read-only entries go only when their attributes are cleared first. With kOnlyMadeBySetup an entry goes only where
// KivBasRequireMadeBySetup passes on the handle that deletes it: a folder of another user's is not entered and stays
// with all it holds, and so do the folders above it.
enum class KivBasDeleteFlags : uint32_t { kNone = 0, kClearAttributes = 1, kOnlyMadeBySetup = 2 };
KIV_ENUM_FLAGS(KivBasDeleteFlags);

enum class KivBasRecursive : bool { kNo, kYes };

KivBasResult KivBasDeleteFile(KivBasStringView path, KivBasDeleteFlags flags = KivBasDeleteFlags::kNone);

// Deletes a file under a temporary name, so that its own name is free at once even while the file is still open.
KivBasResult KivBasMakeTempFileName(KivBasStringView path, KivBasDeleteFlags flags = KivBasDeleteFlags::kNone);

// One empty directory, or one link to a directory.
KivBasResult KivBasRemoveDirectory(KivBasStringView path);

// A root cannot be removed, so emptying it would only destroy: tree deletes refuse it with BAS_E_INVALIDARG. This is
// the root of a drive, volume or share in any spelling that the path functions take, whatever its case, a path whose
// "." and ".." lead back to one, and a folder that, once open, answers that it is one, however the path reached it.
bool KivBasIsDriveRoot(KivBasStringView path);

// Deletes all that it can; whatever had to stay makes the removal of the top directory fail. The result is then
// BAS_E_SHARING_VIOLATION where an entry that stayed is in use (held open without sharing its deletion, or a running
// program), and otherwise what kept the first entry that stayed. A recursive one refuses a root, and asks the top that
// it walks again.
KivBasResult KivBasDeleteDirectoryTree(KivBasStringView path, KivBasRecursive recursive,
                                       KivBasDeleteFlags flags = KivBasDeleteFlags::kNone);

// The same deletes below the folders that the setup makes for itself: the folder that holds the file or the tree is
// opened as KivBasCheckedFolder::OpenExisting opens it with `base`, so that no link on the way leads the delete to
// another folder, and one there gives BAS_E_NOT_SUPPORTED before anything is deleted. These are the elevated side's
// deletes, so they take only what the setup made (kOnlyMadeBySetup), whatever `flags` say: what another user made
// stays, and the answer is BAS_E_NOT_OWNER where that kept the file or the tree's top.
KivBasResult KivBasDeleteFileWithoutLinks(KivBasStringView path, KivBasStringView base,
                                          KivBasDeleteFlags flags = KivBasDeleteFlags::kNone);
KivBasResult KivBasDeleteTreeWithoutLinks(KivBasStringView path, KivBasStringView base,
                                          KivBasDeleteFlags flags = KivBasDeleteFlags::kNone);

// The matching files directly in the directory (all for an empty pattern), up to the first that cannot be deleted.
// The count is stored in every case.
KivBasResult KivBasDeleteFilesByPattern(KivBasStringView directory, KivBasStringView pattern,
                                        KivBasDeleteFlags flags = KivBasDeleteFlags::kNone, uint32_t* count = nullptr);
