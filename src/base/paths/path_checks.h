#pragma once

#include "base/text/string_view.h"

// Whether a name from outside stays inside the folder that it is appended to: it is not empty and not rooted, and has
// no ':', no NUL and no ".." component. Every such name passes here before it reaches a path.
bool KivBasIsSafeRelativeName(KivBasStringView name);

// Whether a component is exactly "." or "..".
bool KivBasPathHasDotComponent(KivBasStringView path);

// Whether the component is one of the names, whatever its case.
bool KivBasMatchReservedName(KivBasStringView component, const KivBasStringView* names, size_t count);
