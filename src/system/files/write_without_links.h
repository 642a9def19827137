#pragma once

// Writing where others may have made a folder or the file first. Below the folders that the setup makes for itself a
// link can only have been planted, and writing through it would put the data where whoever planted it chose. The
// folders are opened as KivBasCheckedFolder opens them; a file that is replaced whole goes through KivBasWholeFile.

#include "base/native/handle.h"
#include "base/text/string_view.h"
#include "system/files/copy_move.h"
#include "system/files/file_stream.h"

// Opens a data file for writing in place (and for reading where `access` asks), and makes the folders that are
// missing. The file is opened through its checked folder without following a link, and a link, or a file that has
// another name elsewhere (a hard link), gives BAS_E_NOT_SUPPORTED before anything is written. An existing file is
// emptied unless `if_exists` makes it a failure.
KivBasResult KivBasOpenForWriting(KivBasStringView path, KivBasIfExists if_exists, KivBasFileAccess access,
                                  KivBasFileShare share, KivBasHandle& file);

// Makes a folder and those that it needs, with the same refusals. One that is there is left as it is.
KivBasResult KivBasEnsureDirectoryWithoutLinks(KivBasStringView path);

// The same open, as a stream that writes.
KivBasResult KivBasCreateForWritingWithoutLinks(KivBasStringView path, KivBasFileShare share, KivBasFileStream& stream);

// Copies a file's data, times and attributes to a target in a checked folder, whole or not at all (see whole_file.h).
// `base` is as KivBasCheckedFolder::Open takes it, for the source too (KivBasOpenForReadingWithoutLinks): a source that
// is a link, or one with a link on its way, gives BAS_E_NOT_SUPPORTED. A read-only target is replaced where
// `if_exists` allows, unless it is a link or has another name: nothing of such a target changes, its attributes
// neither.
KivBasResult KivBasCopyFileWithoutLinks(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists,
                                        KivBasStringView base = {});
