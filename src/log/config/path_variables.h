#pragma once

#include "base/text/string.h"

// Appends the text with "$$" as '$' and with ${process}, ${user}, ${pid}, ${hostname}, ${winlocalappdata} and ${home}
// filled in. Any other name gives BAS_E_INVALID_DATA.
KivBasResult LogExpandPathVariables(KivBasStringView text, KivBasString& out);
