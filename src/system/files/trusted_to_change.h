#pragma once

// Whom the elevated side lets change a folder or file that it relies on, and so leaves as it is: one rule for every
// judgement of what it reads, writes, copies from or deletes at the restart. Any thread may call it.

#include "system/security/protected_object.h"

// The Administrators group, SYSTEM and TrustedInstaller, and the current user only where the system keeps no owner
// that a create call gives (as Wine keeps none): only there may what this process made itself read as its user's. Where
// the system keeps it, a folder that reads as the user's was made by one of their programs without administrator
// rights, which may change it whenever they like. Whether it keeps it is asked once, of a folder made below the common
// application data with the Administrators as its owner and gone once closed; where that cannot be asked, the user is
// not trusted.
KivBasResult KivBasTrustedToChange(KivBasTrustedSids& trusted);
