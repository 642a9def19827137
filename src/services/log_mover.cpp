#include "services/log_mover.h"

#include "base/paths/path_parts.h"
#include "formats/packages/cabinet_writer.h"
#include "log/deliverable.h"
#include "log/results.h"
#include "log/trace_failure.h"
#include "system/files/directory_enumerator.h"
#include "system/files/links.h"
#include "system/files/open_file.h"
#include "system/files/wow64_redirection.h"
#include "system/folders/all_profiles.h"
#include "system/security/owner.h"

namespace {

constexpr KivBasStringView kProductLogFolder = L"log";
constexpr KivBasStringView kProductFamily = L"Kiv2014";
constexpr KivBasStringView kProductVersion = L"2014";

// A folder that other users can create, or swap for a link, is taken only from the machine's administrators, SYSTEM,
// the current user or the user whose profile holds it, and never through a link: the worker reads what its user may
// not, and would pack that.
KivBasResult CheckFolder(const KivBasProfileFolder& folder) {
  if (KivBasHasLinkOnTheWay(folder.path, KivBasPathRootLength(folder.path))) return LOG_E_LINK_REFUSED;
  KivBasHandle handle;
  KIV_TRY(KivBasOpenFile(folder.path,
                         {.access = READ_CONTROL, .options = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT}, handle));
  KivBasSid owner;
  return KivBasRequireTrustedOwner(handle.Get(), owner, folder.user_sid);
}

KivBasResult AddFile(KivBasStringView path, KivCabinetWriter& writer) {
  KivBasString name;
  KIV_TRY(name.Assign(path));
  KIV_TRY(name.ReplaceAll(L":", L""));
  return writer.AddFile(path, name);
}

}  // namespace

KivBasResult KivSetupLogMover::Collect(uint32_t selection, KivBasStringView cabinet_path) const {
  KivBasWow64FsRedirection redirection;
  if (redirection.IsActive()) KIV_TRACE_IF_FAILED(logger_, kWarn, redirection.Disable());

  KivBasVector<KivBasProfileFolder> folders;
  if (selection & kSelectSetupLogs) KIV_TRY_TRACED(logger_, AddSetupLogFolders(folders));
  if (selection & kSelectProductLogs) KIV_TRY_TRACED(logger_, AddProductLogFolders(folders));

  KivBasRefPtr<KivCabinetWriter> writer;
  KIV_TRY(CreateCabinetWriter(logger_, writer));
  for (const KivBasProfileFolder& folder : folders) {
    if (const KivBasResult checked = CheckFolder(folder); Failed(checked)) {
      KIV_TRACE_WARN(logger_, L"refused", folder.path, folder.user_sid, checked);
      continue;
    }
    AddFolder(folder.path, *writer);
  }
  KIV_TRY_TRACED(logger_, writer->Build(cabinet_path), cabinet_path);
  return BAS_OK;
}

KivBasResult KivSetupLogMover::AddSetupLogFolders(KivBasVector<KivBasProfileFolder>& folders) const {
  return KivBasCollectFolderInAllProfiles(kLogSetupFolderName, {}, kProductVersion, folders);
}

KivBasResult KivSetupLogMover::AddProductLogFolders(KivBasVector<KivBasProfileFolder>& folders) const {
  return KivBasCollectFolderInAllProfiles(kProductLogFolder, kProductFamily, kProductVersion, folders);
}

void KivSetupLogMover::AddFolder(KivBasStringView folder, KivCabinetWriter& writer) const {
  const auto add = [&](const KivBasDirectoryEntry& entry) {
    KivBasString path;
    KIV_TRY(entry.GetFullPath(path));
    if (entry.GetAttributes().IsDirectory()) {
      AddFolder(path, writer);
    } else {
      KIV_TRACE_IF_FAILED(logger_, kError, AddFile(path, writer), path);
    }
    return BAS_OK;
  };
  for (const KivBasEntryFilter kind : {KivBasEntryFilter::kDirectories, KivBasEntryFilter::kFiles})
    KIV_TRACE_IF_FAILED(logger_, kError, KivBasForEachDirectoryEntry(folder, {}, kind, add), folder);
}
