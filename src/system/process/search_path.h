#pragma once

// Search paths for loading libraries: folders separated by ';'. The current folder is never one of them.

#include "base/text/string.h"

// For the program at image_path: its folder, the system folder, the Windows folder, the extra folder unless it is
// empty, and the absolute folders of this process's own search path.
KivBasResult KivBasGetFullPathName(KivBasStringView image_path, KivBasStringView extra_directory,
                                   KivBasString& search_path);

// For loading that module into this process: the module's folder, when its name has one, and then the above.
KivBasResult KivBasResolveModulePath(KivBasStringView module_name, KivBasString& search_path);

// The folder from which this process has its ntdll.
KivBasResult KivBasGetSystemModuleDirectory(KivBasString& directory);
