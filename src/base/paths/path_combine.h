#pragma once

#include <initializer_list>

#include "base/text/string_buffer.h"

// Puts paths together as text; "." and ".." stay as they are. Any input may be the output's own text. A name from
// outside must pass KivBasIsSafeRelativeName first, since an absolute one replaces the base.

// A relative path that begins with one separator keeps the drive of the base: "C:\a" and "\b" give "C:\b".
KivBasResult KivBasPathCombine(KivBasStringView base, KivBasStringView relative, KivBasStringBuffer out);
// The same, but such a path is taken alone: "C:\a" and "\b" give "\b".
KivBasResult KivBasPathCombineToBuffer(KivBasStringView base, KivBasStringView relative, KivBasStringBuffer out);

// Adds a '\' unless the path is empty or ends in a separator, and then the component, whatever it begins with.
KivBasResult KivBasPathAppendComponent(KivBasStringView component, KivBasStringBuffer path);

// Appends each component to the first in that way: KivBasPathJoin({folder, L"lng", name}, path).
KivBasResult KivBasPathJoin(std::initializer_list<KivBasStringView> components, KivBasStringBuffer out);

// Resolves the path against the current directory, and with it "." and "..".
KivBasResult KivBasGetFullPath(KivBasStringView path, KivBasStringBuffer out);
