#pragma once

#include "base/native/windows.h"
#include "base/result.h"
#include "base/text/string_view.h"
#include "system/security/sid.h"

// The owner of an open object whose handle has READ_CONTROL. BAS_E_NOT_FOUND when it has none.
KivBasResult KivBasQueryOwner(HANDLE object, KivBasSid& owner);

// Succeeds when the owner of an open object, whose handle has READ_CONTROL, is one that no other user can be: the
// Administrators group, SYSTEM, the user of the process's token, or the user whose SID text is `also_trusted`.
// What anyone else owns may have been planted by them: BAS_E_NOT_OWNER, with the owner.
KivBasResult KivBasRequireTrustedOwner(HANDLE object, KivBasSid& owner, KivBasStringView also_trusted = {});

// The one rule for what the elevated side moves and deletes: only what the setup made, or what only those whom it
// trusts could have made. Succeeds, as KivBasRequireTrustedOwner does without `also_trusted`, when the owner of the
// open object (whose handle has READ_CONTROL) is the Administrators group, SYSTEM or the user of the process's token,
// who could delete what they own themselves, and whose engine makes the temporary folder without administrator rights.
// What another user owns stays theirs, wherever it lies: BAS_E_NOT_OWNER, with the owner.
inline KivBasResult KivBasRequireMadeBySetup(HANDLE object, KivBasSid& owner) {
  return KivBasRequireTrustedOwner(object, owner);
}
