#pragma once

#include "base/text/string.h"

// The SID of this process's user, as text.
KivBasResult KivBasGetCurrentUserSidText(KivBasString& sid);

// Whether this process's token lists the built-in Administrators, be it disabled or only for denying.
KivBasResult KivBasIsUserInGroup(bool& is_member);
