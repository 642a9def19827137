#include "log/files/shared_file.h"

#include "base/paths/path_parts.h"
#include "log/files/links.h"
#include "system/files/copy_move.h"
#include "system/files/delete.h"
#include "system/files/temp_names.h"
#include "system/security/security_descriptor.h"

namespace {

struct Grant {
  KivBasSidType sid;
  ACCESS_MASK access;
};

constexpr ACCESS_MASK kAllButSecurity = FILE_ALL_ACCESS & ~(WRITE_DAC | WRITE_OWNER);

constexpr Grant kGrants[] = {
    {KivBasSidType::kEveryone, kAllButSecurity},
    {KivBasSidType::kRestrictedCode, kAllButSecurity},
    {KivBasSidType::kLocalSystem, FILE_ALL_ACCESS},
    {KivBasSidType::kAdministrators, FILE_ALL_ACCESS},
};

KivBasResult BuildSecurity(KivBasSecurityDescriptor& security) {
  for (const Grant& grant : kGrants) {
    KIV_TRY(security.AddWellKnownAce(grant.sid, grant.access, kKivBasAceInheritedByChildren));
  }
  KivBasMandatoryLabel label;
  KIV_TRY(KivBasAceSpec::InitMandatoryLabel(KivBasIntegrityLevel::kLow, 0, label));
  security.SetLabel(label);
  return BAS_OK;
}

}  // namespace

KivBasResult LogOpenSharedFile(KivBasStringView path, ACCESS_MASK access, ULONG share, KivBasHandle& file) {
  KivBasSecurityDescriptor security;
  KIV_TRY(BuildSecurity(security));
  SECURITY_ATTRIBUTES* attributes = nullptr;
  KIV_TRY(security.Get(attributes));
  return LogOpenUnlessLinked(path,
                             {.access = access | SYNCHRONIZE,
                              .share = share,
                              .disposition = FILE_OPEN_IF,
                              .options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE,
                              .attributes = FILE_ATTRIBUTE_NORMAL,
                              .security_descriptor = attributes->lpSecurityDescriptor},
                             file);
}

KivBasResult LogCreateFreshFile(KivBasStringView path, uint64_t creation_time) {
  KivBasString temporary;
  KIV_TRY(KivBasTempFilePathIn(KivBasPathParentViewOf(path), temporary));
  KivBasHandle file;
  KIV_TRY(LogOpenSharedFile(temporary, FILE_WRITE_ATTRIBUTES, FILE_SHARE_ALL, file));

  // Only the one whose rename succeeds has made the file, and may date it.
  if (const KivBasResult moved = KivBasMoveFile(temporary, path, KivBasIfExists::kFail); Failed(moved)) {
    (void)KivBasDeleteFile(temporary);
    return moved;
  }
  return NtResult(
      BasSetFileInformation(file.Get(), FileBasicInformation, FILE_BASIC_INFORMATION{.CreationTime = creation_time}));
}

KivBasResult LogDeleteFileViaTemp(KivBasStringView path) { return KivBasMakeTempFileName(path); }
