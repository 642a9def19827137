#pragma once

#include "base/result.h"

// A cabinet that is not one of our update packages.
inline constexpr KivBasResult KIV_E_FOREIGN_CABINET{0xE001F901};
