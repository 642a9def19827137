#include "log/config/trusted_file.h"

#include <algorithm>

#include "log/files/links.h"
#include "system/files/protected_folders.h"
#include "system/process/current_user.h"
#include "system/security/owner.h"
#include "system/security/token.h"

namespace {

// Below the shared data folders the walk that judges each level opens the file itself, so that what is read is what
// was judged; elsewhere nothing on the way may be a link.
KivBasResult OpenChecked(KivBasStringView path, KivBasFileStream& file, KivBasSid& owner) {
  if (!KivBasLiesInProtectedFolder(path)) {
    KivBasHandle handle;
    KIV_TRY(LogOpenRefusingLinks(path,
                                 {.access = FILE_READ_DATA | READ_CONTROL | SYNCHRONIZE,
                                  .share = FILE_SHARE_READ,
                                  .options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE},
                                 handle));
    file.Adopt(std::move(handle), KivBasFileAccess::kRead);
    return BAS_OK;
  }
  KivBasProtectionRefusal refusal;
  const KivBasResult opened = KivBasOpenProtectedFile(path, file, refusal);
  owner = refusal.owner;
  return opened == BAS_E_NOT_SUPPORTED ? LOG_E_LINK_REFUSED : opened;
}

// A configuration names files that the log writes and deletes with the process's rights. A process with administrator
// rights takes one only from those whom the elevated side lets change what it relies on: beside the interface, a file
// of the current user's may come from one of their programs without those rights. One without them takes the user's
// own too. Before user account control, a member of the Administrators has them; where even that cannot be told, the
// process counts as one with them.
KivBasResult RequireOwnerFor(HANDLE file, KivBasSid& owner) {
  bool elevated = true;
  KivBasToken token;
  if (Failed(token.OpenOfCurrentProcess(TOKEN_QUERY)) || Failed(token.IsElevated(elevated)))
    (void)KivBasIsUserInGroup(elevated);
  if (!elevated) return KivBasRequireTrustedOwner(file, owner);
  KivBasTrustedSids trusted;
  KIV_TRY(KivBasTrustedToChange(trusted));
  KIV_TRY(KivBasQueryOwner(file, owner));
  return std::ranges::find(trusted.View(), owner) != trusted.View().end() ? BAS_OK : BAS_E_NOT_OWNER;
}

}  // namespace

KivBasResult LogOpenTrustedFile(KivBasStringView path, KivBasFileStream& file, KivBasSid& owner) {
  KIV_TRY(OpenChecked(path, file, owner));
  const KivBasResult trusted = RequireOwnerFor(file.handle(), owner);
  if (Failed(trusted)) file.Adopt({}, KivBasFileAccess::kNone);
  return trusted;
}
