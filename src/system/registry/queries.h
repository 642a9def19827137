#pragma once

#include "base/result.h"
#include "base/text/string_buffer.h"

enum class KivBasRegPathView { kOwn, k64Bit };

// Reads a value straight from an absolute path such as "\REGISTRY\MACHINE\SOFTWARE\…". Anything but a REG_SZ that ends
// in its NUL gives BAS_E_WRONG_TYPE.
KivBasResult KivBasRegReadStringByPath(KivBasStringView nt_path, KivBasStringView name, KivBasRegPathView view,
                                       KivBasStringBuffer text);

// False early in the system's start, before the user's and the software hives are loaded.
bool KivBasRegIsAvailable();
