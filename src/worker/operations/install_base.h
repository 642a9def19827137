#pragma once

#include "base/text/string.h"

// The install base folder that the setup recorded, below which every folder on the way to a file is checked; empty
// before one is recorded. Any thread may call it.
KivBasResult KivSetupReadInstallBase(KivBasString& base);
