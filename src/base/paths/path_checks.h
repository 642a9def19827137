#pragma once

#include "base/containers/vector.h"
#include "base/result.h"
#include "base/text/string_view.h"

// Whether a name from outside stays inside the folder that it is appended to and names a file there: it is not empty
// and not rooted, and has none of the characters that IsValidFilePath refuses (':' and the controls among them), no
// NUL, no component
// but "." that ends in a dot or a blank, which Windows would drop (".." among them), and no device name (as
// HasReservedDeviceName finds them).
// Every such name passes here before it reaches a path.
bool KivBasIsSafeRelativeName(KivBasStringView name);

// Whether a path from outside names one place, whatever the current folder: a drive letter and a separator, a UNC path
// with its server and share, or a "\\?\" path, with no NUL and no component of dots and blanks alone, which Windows
// would read as "." or "..". Every path that the elevated worker is asked to act on passes here first.
bool KivBasIsWholePath(KivBasStringView path);

// -1, 0 or 1 in an order where the names that Windows reads as one file are equal: each character's case folded as
// the system folds the names of files, "/" as "\", and empty and "." components left out.
int KivBasCompareFileNames(KivBasStringView a, KivBasStringView b);

// The order of KivBasCompareFileNames, for a set or a map in which names that Windows reads as one file are one key.
struct KivBasFileNameLess {
  bool operator()(KivBasStringView a, KivBasStringView b) const { return KivBasCompareFileNames(a, b) < 0; }
};

// Two places in the list whose names Windows reads as one file, `earlier` before `later`, the first such `later`; or
// kKivBasNotFound in both. Takes time in proportion to n log n and one index for each name.
KivBasResult KivBasFindRepeatedName(const KivBasVector<KivBasStringView>& names, size_t& earlier, size_t& later);

// Whether a component is exactly "." or "..".
bool KivBasPathHasDotComponent(KivBasStringView path);

// Whether a component but "." ends in a dot or a blank (".." and " ." among them), which Windows would drop, so that
// the path names another folder than the one that it spells.
bool KivBasPathHasTrimmedComponent(KivBasStringView path);

// Whether the component is one of the names, whatever its case.
bool KivBasMatchReservedName(KivBasStringView component, const KivBasStringView* names, size_t count);
