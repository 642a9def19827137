#pragma once

// The worker's registry operations, in the 64-bit view where there is one. The last part of a path names the value, or
// the key to delete, and a path without any part gives BAS_E_INVALIDARG.

#include "base/native/windows.h"
#include "base/text/string_view.h"

// Creates the keys that are missing.
KivBasResult RegSetString(HKEY root, KivBasStringView path, KivBasStringView value);

// A missing value is a failure.
KivBasResult RegDeleteNamedValue(HKEY root, KivBasStringView path);

// With all below it. A missing key is no failure.
KivBasResult RegDeleteKeyTree(HKEY root, KivBasStringView path);

// Writes the key, whose last part the path names too, to the disk. A missing key is no failure.
KivBasResult RegFlushKeyPath(HKEY root, KivBasStringView path);
