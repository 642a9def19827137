#pragma once

#include "base/native/windows.h"
#include "base/result.h"
#include "system/security/sid.h"

// The owner of an open object whose handle has READ_CONTROL. BAS_E_NOT_FOUND when it has none.
KivBasResult KivBasQueryOwner(HANDLE object, KivBasSid& owner);

// Whether an owner is one that no other user can be: the Administrators group, SYSTEM or the user of the process's
// token. What anyone else owns may have been planted by them.
KivBasResult KivBasIsTrustedOwner(const KivBasSid& owner, bool& trusted);
