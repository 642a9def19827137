#include "services/log_mover.h"

#include "base/paths/path_combine.h"
#include "formats/packages/cabinet_creator.h"
#include "log/deliverable.h"
#include "log/files/links.h"
#include "log/results.h"
#include "log/trace_failure.h"
#include "system/files/directory_enumerator.h"
#include "system/files/wow64_redirection.h"
#include "system/folders/all_profiles.h"
#include "system/security/owner.h"

namespace {

constexpr KivBasStringView kProductLogFolder = L"log";
constexpr KivBasStringView kProductFamily = L"Kiv2014";
constexpr KivBasStringView kProductVersion = L"2014";

// Our logs lie at most a few folders below a log folder. Any user can plant a far deeper tree in their own, and each
// level holds a folder handle and a frame of this walk, so what lies deeper is left out; 16 leaves ample room for any
// layout of ours.
constexpr uint32_t kMostFolderLevels = 16;

constexpr KivBasOpenRequest kListing{
    .access = FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
    .options = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT};
constexpr KivBasOpenRequest kReading{
    .access = FILE_GENERIC_READ,
    .options = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_SEQUENTIAL_ONLY};

// A folder that other users can create, or swap for a link, is taken only from the machine's administrators, SYSTEM,
// the current user or the user whose profile holds it, and never through a link: the worker reads what its user may
// not, and would pack that. What is listed and read afterwards goes through the handle that was checked.
KivBasResult OpenTrustedFolder(const KivBasProfileFolder& folder, KivBasHandle& handle) {
  KivBasOpenRequest request = kListing;
  request.access |= READ_CONTROL;
  KivBasHandle opened;
  KIV_TRY(LogOpenRefusingLinksFromRoot(folder.path, request, opened));
  KivBasSid owner;
  KIV_TRY(KivBasRequireTrustedOwner(opened.Get(), owner, folder.user_sid));
  handle = std::move(opened);
  return BAS_OK;
}

KivBasResult AddFile(KivBasHandle file, KivBasStringView path, KivCabinetCreator& cabinet) {
  KivBasString name;
  KIV_TRY(name.Assign(path));
  KIV_TRY(name.ReplaceAll(L":", L""));
  KivBasFileStream source;
  source.Adopt(std::move(file), KivBasFileAccess::kRead);
  return cabinet.Add(source, name);
}

}  // namespace

KivBasResult KivSetupLogMover::Collect(uint32_t selection, KivBasStringView cabinet_path) const {
  KivBasWow64FsRedirection redirection;
  if (redirection.IsActive()) KIV_TRACE_IF_FAILED(logger_, kWarn, redirection.Disable());

  KivBasVector<KivBasProfileFolder> folders;
  if (selection & kSelectSetupLogs) KIV_TRY_TRACED(logger_, AddSetupLogFolders(folders));
  if (selection & kSelectProductLogs) KIV_TRY_TRACED(logger_, AddProductLogFolders(folders));

  // Each file goes in as soon as it is open, so that what was checked is what is read.
  KivCabinetCreator cabinet;
  KIV_TRY_TRACED(logger_, cabinet.Create(cabinet_path), cabinet_path);
  for (const KivBasProfileFolder& folder : folders) {
    KivBasHandle handle;
    if (const KivBasResult checked = OpenTrustedFolder(folder, handle); Failed(checked)) {
      KIV_TRACE_WARN(logger_, L"refused", folder.path, folder.user_sid, checked);
      continue;
    }
    KIV_TRY_TRACED(logger_, AddFolder(std::move(handle), folder.path, 0, cabinet), cabinet_path);
  }
  KIV_TRY_TRACED(logger_, cabinet.Finish(), cabinet_path);
  return BAS_OK;
}

KivBasResult KivSetupLogMover::AddSetupLogFolders(KivBasVector<KivBasProfileFolder>& folders) const {
  return KivBasCollectFolderInAllProfiles(kLogSetupFolderName, {}, kProductVersion, folders);
}

KivBasResult KivSetupLogMover::AddProductLogFolders(KivBasVector<KivBasProfileFolder>& folders) const {
  return KivBasCollectFolderInAllProfiles(kProductLogFolder, kProductFamily, kProductVersion, folders);
}

KivBasResult KivSetupLogMover::AddFolder(KivBasHandle folder, KivBasStringView path, uint32_t level,
                                         KivCabinetCreator& cabinet) const {
  KivBasDirectoryEnumerator listing;
  KivBasResult listed = listing.Adopt(std::move(folder), {}, KivBasEntryFilter::kChildren);
  for (; Succeeded(listed) && listing.HasCurrent(); listed = listing.MoveNext())
    KIV_TRY(AddEntry(listing.handle(), path, level, listing.current(), cabinet));
  KIV_TRACE_IF_FAILED(logger_, kError, listed, path);
  return BAS_OK;
}

KivBasResult KivSetupLogMover::AddEntry(HANDLE folder, KivBasStringView folder_path, uint32_t folder_level,
                                        const KivBasDirectoryRecord& entry, KivCabinetCreator& cabinet) const {
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder_path, entry.name, path));
  const KivBasFileBasicInfo kind{entry.attributes};
  if (kind.IsDirectory() && folder_level == kMostFolderLevels) {
    KIV_TRACE_WARN(logger_, L"too deep, left out", path);
    return BAS_OK;
  }
  KivBasHandle opened;
  const KivBasResult result = LogOpenEntryRefusingLinks(folder, entry.name, kind.IsDirectory() ? kListing : kReading,
                                                        opened, kind.IsReparsePoint());
  if (result == LOG_E_LINK_REFUSED) {
    KIV_TRACE_WARN(logger_, L"link left out", path);
    return BAS_OK;
  }
  if (Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, path);
    return BAS_OK;
  }
  return kind.IsDirectory() ? AddFolder(std::move(opened), path, folder_level + 1, cabinet)
                            : AddFile(std::move(opened), path, cabinet);
}
