#pragma once

// <common application data>\Kiv holds what the elevated worker writes for later runs: package_bck.cfg, the backups that
// a repair copies into the install folder, and the shared log configurations. Any user may have made that folder, or
// one below it, before the setup first ran, and given themselves the right to change what is inside. The worker makes
// each folder on its way its own before it writes there, and a reader takes from there only what no one else may
// change. Paths elsewhere are left to the callers' other checks. Any thread may call these.

#include "base/result.h"
#include "base/text/string.h"
#include "system/security/protected_object.h"

// The length of the part of an object path that names <common application data>\Kiv, when the path is that folder or
// lies below it; 0 otherwise. `common_data` is the object path of the common application data.
size_t KivBasProtectedRootLength(KivBasStringView nt_path, KivBasStringView common_data);

// What a reader refused: the file or folder, and its owner.
struct KivBasProtectionRefusal {
  KivBasString path;
  KivBasSid owner;
};

// Succeeds when the file does not lie below <common application data>\Kiv, or when it and every folder from Kiv down
// are owned by one of the trusted (the Administrators group, SYSTEM and, with kYes, the current user) and no one else
// may write, move or delete them. Otherwise BAS_E_NOT_OWNER, and `refusal` tells which; a link on the way gives
// BAS_E_NOT_SUPPORTED. A file that is not there gives BAS_E_FILE_NOT_FOUND or BAS_E_PATH_NOT_FOUND.
KivBasResult KivBasRequireProtectedFile(KivBasStringView path, KivBasTrustUser user, KivBasProtectionRefusal& refusal);

// For a process with administrator rights, before it writes into `folder`: where that lies below <common application
// data>\Kiv, Kiv and every folder below it down to `folder` are made, owned by the Administrators group with an access
// list of their own (Administrators and SYSTEM full, Users read and traverse), or, where they are there, given that
// owner and list unless they are protected already. Where that fails, or a link is on the way, nothing is changed
// further down: BAS_E_NOT_SUPPORTED.
KivBasResult KivBasProtectDataFolders(KivBasStringView folder);
