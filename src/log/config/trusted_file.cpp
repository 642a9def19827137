#include "log/config/trusted_file.h"

#include "log/files/links.h"
#include "system/files/protected_folders.h"
#include "system/security/owner.h"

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

}  // namespace

KivBasResult LogOpenTrustedFile(KivBasStringView path, KivBasFileStream& file, KivBasSid& owner) {
  KIV_TRY(OpenChecked(path, file, owner));
  const KivBasResult trusted = KivBasRequireTrustedOwner(file.handle(), owner);
  if (Failed(trusted)) file.Adopt({}, KivBasFileAccess::kNone);
  return trusted;
}
