#pragma once

#include "base/text/string.h"
#include "base/text/string_buffer.h"

class KivBasTextBuffer;

// TMP, else TEMP, else USERPROFILE, made absolute; BAS_E_PATH_NOT_FOUND without any. The folder may not exist.
KivBasResult KivBasGetTempDirectory(KivBasTextBuffer& directory, uint32_t* needed);
KivBasResult KivBasGetTempDirectoryToBuffer(KivBasStringBuffer directory);

// "kiv-" and a random GUID, and the same with ".tmp".
KivBasResult KivBasTempNameToBuffer(KivBasStringBuffer name);
KivBasResult KivBasTempFileNameToBuffer(KivBasStringBuffer name);
