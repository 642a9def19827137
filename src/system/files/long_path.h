#pragma once

#include "base/text/string.h"
#include "base/text/string_buffer.h"

class KivBasTextBuffer;

// Replaces every component that may be a short 8.3 name by the name on the disk. What is not found stays as given.
KivBasResult KivBasPathRebuildFromDisk(KivBasStringView path, KivBasString& long_path);
KivBasResult KivBasPathResolveLongName(KivBasStringView path, KivBasTextBuffer& long_path, uint32_t* needed);
KivBasResult KivBasPathResolveLongNameToBuffer(KivBasStringView path, KivBasStringBuffer long_path);
