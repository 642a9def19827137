#pragma once

#include "base/text/string.h"
#include "base/text/string_buffer.h"
#include "base/text/text_buffer.h"

// TMP, else TEMP, else USERPROFILE, made absolute; BAS_E_PATH_NOT_FOUND without any. The folder may not exist.
KivBasResult KivBasGetTempDirectory(KivBasTextBuffer& directory, size_t* needed = nullptr);
KivBasResult KivBasGetTempDirectoryToBuffer(KivBasStringBuffer directory);

// "kiv-" and a random GUID, and the same with ".tmp".
KivBasResult KivBasTempNameToBuffer(KivBasStringBuffer name);
KivBasResult KivBasTempFileNameToBuffer(KivBasStringBuffer name);
// The full name of a new scratch file in `folder`.
KivBasResult KivBasTempFilePathIn(KivBasStringView folder, KivBasString& path);
