#pragma once

#include "base/text/string.h"

// The install base folder of the installed setup, or else the one that an install copies into before it has registered
// the setup, below which every folder on the way to a file is checked; empty before either is. Any thread may call it.
KivBasResult KivSetupReadInstallBase(KivBasString& base);
