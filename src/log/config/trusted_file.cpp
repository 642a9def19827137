#include "log/config/trusted_file.h"

#include "log/files/links.h"
#include "system/files/protected_folders.h"
#include "system/security/owner.h"

KivBasResult LogOpenTrustedFile(KivBasStringView path, KivBasFileStream& file, KivBasSid& owner) {
  constexpr KivBasOpenRequest kRequest{.access = FILE_READ_DATA | READ_CONTROL | SYNCHRONIZE,
                                       .share = FILE_SHARE_READ,
                                       .options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE};
  KivBasHandle handle;
  KIV_TRY(LogOpenRefusingLinks(path, kRequest, handle));
  KivBasProtectionRefusal refusal;
  const KivBasResult judged = KivBasRequireProtectedFile(path, refusal);
  owner = refusal.owner;
  if (judged == BAS_E_NOT_SUPPORTED) return LOG_E_LINK_REFUSED;
  KIV_TRY(judged);
  KIV_TRY(KivBasRequireTrustedOwner(handle.Get(), owner));
  file.Adopt(std::move(handle), KivBasFileAccess::kRead);
  return BAS_OK;
}
