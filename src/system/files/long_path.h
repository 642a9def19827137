#pragma once

#include "base/text/string.h"
#include "base/text/string_buffer.h"
#include "base/text/text_buffer.h"

// Replaces every component that may be a short 8.3 name by the name on the disk. What is not found stays as given.
KivBasResult KivBasPathRebuildFromDisk(KivBasStringView path, KivBasString& long_path);
KivBasResult KivBasPathResolveLongName(KivBasStringView path, KivBasTextBuffer& long_path, size_t* needed = nullptr);
KivBasResult KivBasPathResolveLongNameToBuffer(KivBasStringView path, KivBasStringBuffer long_path);
