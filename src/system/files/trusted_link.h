#pragma once

// A link on the way to a folder that the elevated side walks to from the drive's root. It is followed only where one
// of those owns it whom Windows' own guard against redirection trusts (KivBasTrustedSids::OfLinks): no other user can
// have made it. The owner is judged on the handle that is then used, never on one open of the name and followed on
// another. Any thread may call it.

#include "base/containers/byte_view.h"
#include "base/native/handle.h"
#include "base/text/string.h"
#include "system/files/links.h"
#include "system/security/sid.h"

// Where the link leads: the folder itself, where the system followed the link as it opened it (as Wine does), or else
// the object path that the link names, which the caller walks to from its drive's root like any other way.
struct KivBasFollowedLink {
  KivBasHandle folder;
  KivBasString target;
};

// The system calls that it makes, which a test stands in for.
using KivBasOwnerQuery = KivBasResult (*)(HANDLE object, KivBasSid& owner);
using KivBasLinkTargetQuery = KivBasResult (*)(HANDLE link, KivBasString& target);
struct KivBasLinkCalls {
  KivBasNtOpen open;
  KivBasOwnerQuery owner;
  KivBasLinkTargetQuery target;
  static KivBasLinkCalls System();
};

// `link` is the entry at `location` as the walk opened it without following it, or empty where the system followed
// it all the same: then the name is opened once with `request` and what that gives is judged and kept. Where the link
// was opened itself, it is judged, and its target is read through the same handle. A link whose owner cannot be told,
// or is not trusted, gives BAS_E_NOT_SUPPORTED, and so does one that names its target relative to itself.
KivBasResult KivBasFollowTrustedLink(const KivBasEntryLocation& location, KivBasHandle& link, KivBasOpenRequest request,
                                     KivBasFollowedLink& followed,
                                     const KivBasLinkCalls& calls = KivBasLinkCalls::System());

// The object path that the open junction or symbolic link names, read through its handle.
KivBasResult KivBasQueryLinkTarget(HANDLE link, KivBasString& target);

// The same of the reparse data that the system gave: BAS_E_NOT_SUPPORTED for another kind of reparse point or a name
// relative to the link, BAS_E_INVALID_DATA where the names do not lie within the data.
KivBasResult KivBasLinkTargetOf(KivBasByteView reparse_data, KivBasString& target);
