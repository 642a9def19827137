#pragma once

// Writing where others may have made a folder or the file first. Below the folders that the setup makes for itself a
// link can only have been planted, and writing through it would put the data where whoever planted it chose.

#include "base/native/handle.h"
#include "base/text/string_view.h"
#include "system/files/copy_move.h"
#include "system/files/file_stream.h"

// Opens a data file for writing (and for reading where `access` asks), and makes the folders that are missing. The
// folders that the setup makes for itself are those below the current user's temporary folder or below the common
// application data; anywhere else only the file's own folder is one (the folder above it, such as an install folder
// that an administrator chose, may be a link). Each of those folders and the file itself are opened without following
// a link, each through the folder above it, and a link among them, or a file that has another name elsewhere (a hard
// link), gives BAS_E_NOT_SUPPORTED before anything is written. An existing file is emptied unless `if_exists` makes it
// a failure. Where Wine shows a link to a folder only by its attributes, those are asked for first.
KivBasResult KivBasOpenForWriting(KivBasStringView path, KivBasIfExists if_exists, KivBasFileAccess access,
                                  KivBasFileShare share, KivBasHandle& file);

// Makes a folder and those that it needs, with the same refusals. One that is there is left as it is.
KivBasResult KivBasEnsureDirectoryWithoutLinks(KivBasStringView path);

// The same open, as a stream that writes.
KivBasResult KivBasCreateForWritingWithoutLinks(KivBasStringView path, KivBasFileShare share, KivBasFileStream& stream);

// Copies a file's data, times and attributes to a target opened as above. The source is any file that this process
// may read, a link to one too. A read-only target is replaced where `if_exists` allows, unless it is a link or has
// another name: nothing of such a target changes, its attributes neither. A failure leaves no partial target.
KivBasResult KivBasCopyFileWithoutLinks(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists);
