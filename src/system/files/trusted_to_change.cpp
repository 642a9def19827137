#include "system/files/trusted_to_change.h"

#include <atomic>

#include "base/paths/path_combine.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"
#include "system/files/temp_names.h"
#include "system/folders/known_folders.h"
#include "system/security/owner.h"

namespace {

enum class Known : uint8_t { kNotYet, kKept, kDropped };

// A process without administrator rights may not give the Administrators a folder: the system checks the owner, and
// so keeps it.
KivBasResult AskWhetherOwnersAreKept(KivBasOwnersKept& kept) {
  KivBasString data;
  KIV_TRY(KivBasGetKnownFolder(KivBasFolderId::kCommonAppData, data));
  KivBasString name;
  KIV_TRY(KivBasTempFileNameToBuffer(name));
  KIV_TRY(KivBasPathAppendComponent(name, data));
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(data, nt_path));
  KivBasSidSpec administrators;
  KIV_TRY(KivBasSidSpec::FromWellKnownType(KivBasSidType::kAdministrators, administrators));
  KivBasProtectedFolderDescriptor security;
  KIV_TRY(security.Build());
  KivBasHandle made;
  const NTSTATUS status =
      KivBasOpenNtFile(nullptr, *nt_path.Get(),
                       {.access = READ_CONTROL | DELETE | SYNCHRONIZE,
                        .disposition = FILE_CREATE,
                        .options = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_DELETE_ON_CLOSE,
                        .security_descriptor = security.native()},
                       made);
  if (status == STATUS_INVALID_OWNER) {
    kept = KivBasOwnersKept::kYes;
    return BAS_OK;
  }
  KIV_TRY(NtResult(status));
  KivBasSid owner;
  KIV_TRY(KivBasQueryOwner(made.Get(), owner));
  kept = owner == administrators.sid ? KivBasOwnersKept::kYes : KivBasOwnersKept::kNo;
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasTrustedToChange(KivBasTrustedSids& trusted) {
  // Two threads that ask at once both get the same answer.
  static std::atomic<Known> known = Known::kNotYet;
  if (known.load() == Known::kNotYet) {
    KivBasOwnersKept kept = KivBasOwnersKept::kYes;
    // Only an owner seen dropped lets the user in; a question that could not be asked now is asked again next time.
    if (Failed(AskWhetherOwnersAreKept(kept))) return KivBasTrustedSids::ToChange(KivBasOwnersKept::kYes, trusted);
    known.store(kept == KivBasOwnersKept::kYes ? Known::kKept : Known::kDropped);
  }
  return KivBasTrustedSids::ToChange(known.load() == Known::kKept ? KivBasOwnersKept::kYes : KivBasOwnersKept::kNo,
                                     trusted);
}
