#pragma once

#include <cstdint>

#include "base/native/ntdll.h"
#include "base/result.h"
#include "base/text/string_view.h"

enum class KivBasIfExists : bool { kReplace, kFail };
enum class KivBasCopySecurity : bool { kNo, kYes };

// A copy that was made but did not get the source's security answers BAS_S_SECURITY_NOT_COPIED.
KivBasResult KivBasCopyFile(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists,
                            KivBasCopySecurity security = KivBasCopySecurity::kNo);

// How KivBasCopyFile copies in a process without kernel32. It never leaves a partial target.
KivBasResult KivBasCopyFileNative(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists,
                                  KivBasCopySecurity security);

// The `size` bytes of data, the times of last access and write, and the attributes, from one open file to another. A
// failure deletes the target where it was opened with DELETE, so that no partial target stays.
KivBasResult KivBasCopyOpenFile(HANDLE source, HANDLE target, uint64_t size);

// Renames an open file that was opened with DELETE: to `name` in the open folder `folder`, or without a folder to the
// object path `name`.
KivBasResult KivBasRenameOpenFile(HANDLE file, HANDLE folder, KivBasStringView name, KivBasIfExists if_exists);

// Renames a file, a directory or a link itself. A file also moves to another volume, by a copy and a delete.
KivBasResult KivBasMoveFile(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists);
