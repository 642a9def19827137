#pragma once

// Rules about the names of keys. Systems differ in the case in which they report a name, so case is ignored.

#include "base/text/string.h"

inline constexpr KivBasStringView kKivBasRegClassesPath = L"SOFTWARE\\CLASSES";

enum class KivBasRegHive { kOther, kMachine, kUser };

// `full_name` is an absolute name such as "\REGISTRY\MACHINE\SOFTWARE".
KivBasRegHive KivBasRegHiveOf(KivBasStringView full_name);

// The path below the machine's or the user's root. A user's classes hive is written as SOFTWARE\CLASSES.
KivBasResult KivBasRegRelativePath(KivBasStringView full_name, KivBasString& path);

// Appends a backslash and the subkey, unless that is empty.
KivBasResult KivBasRegAppendSubkey(KivBasStringView subkey, KivBasString& path);

// Removes the first Wow6432Node component after a backslash, and answers whether there was one.
bool KivBasRegRemoveWow6432Node(KivBasString& path);

// Makes one of Wow6432Node components that follow each other.
void KivBasRegCollapseWow6432Node(KivBasString& path);

// Names the 32-bit twin of a key below the machine's SOFTWARE or a user's classes. BAS_S_NOT_FOUND for a key that has
// none, BAS_S_ALREADY_PRESENT for one that is such a twin; the name then stays.
KivBasResult KivBasRegInsertWow6432Node(KivBasString& full_name);
