#pragma once

#include "base/text/string.h"

// The \\server\share form of a path on a network drive. A path on a local drive comes back unchanged.
KivBasResult KivBasResolveUncPath(KivBasStringView path, KivBasString& unc_path);
