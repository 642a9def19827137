#include "worker/operations/file_mover.h"

#include "log/trace_failure.h"
#include "system/files/delete.h"
#include "system/files/directory_enumerator.h"
#include "worker/operations/missing.h"

KivBasResult KivSetupFileMover::ScheduleTreeDelete(KivBasStringView folder) const {
  // An empty path would name the current folder.
  if (folder.IsEmpty() || KivBasIsDriveRoot(folder)) return BAS_E_INVALIDARG;
  KivBasFileBasicInfo info;
  const KivBasResult found = KivBasGetFileAttributes(folder, info);
  KIV_TRY_TRACED(logger_, KivSetupIsMissing(found) ? BAS_E_FILE_NOT_FOUND : found, folder);
  if (!info.IsReparsePoint()) KIV_TRY_TRACED(logger_, ScheduleChildren(folder), folder);
  return Schedule(folder);
}

KivBasResult KivSetupFileMover::ScheduleFileDelete(KivBasStringView path) const {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  // Windows would take the name all the same, and delete whatever has it by then.
  KivBasFileBasicInfo info;
  return KivSetupIsMissing(KivBasGetFileAttributes(path, info)) ? BAS_E_FILE_NOT_FOUND : Schedule(path);
}

KivBasResult KivSetupFileMover::ScheduleChildren(KivBasStringView folder) const {
  const auto schedule = [this](const KivBasDirectoryEntry& entry) {
    KivBasString path;
    KIV_TRY(entry.GetFullPath(path));
    (void)(entry.GetAttributes().IsDirectory() ? ScheduleTreeDelete(path) : Schedule(path));
    return BAS_OK;
  };
  for (const KivBasEntryFilter kind : {KivBasEntryFilter::kDirectories, KivBasEntryFilter::kFiles})
    KIV_TRY(KivBasForEachDirectoryEntry(folder, {}, kind | KivBasEntryFilter::kLinks, schedule));
  return BAS_OK;
}

KivBasResult KivSetupFileMover::Schedule(KivBasStringView path) const {
  KIV_TRACE_INFO(logger_, path);
  KivBasString terminated;
  KIV_TRY(terminated.Assign(path));
  const bool scheduled = MoveFileExW(terminated.CStr(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  KIV_TRY_TRACED(logger_, scheduled ? BAS_OK : KivBasLastError(), path);
  return BAS_OK;
}
