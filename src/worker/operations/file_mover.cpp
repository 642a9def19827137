#include "worker/operations/file_mover.h"

#include "base/object/owner_ptr.h"
#include "base/outcomes.h"
#include "log/trace_failure.h"
#include "system/files/delete.h"
#include "system/security/owner.h"
#include "worker/operations/install_base.h"

namespace {

KivBasResult FoundOrNot(KivBasResult found) { return KivBasIsNotThere(found) ? BAS_E_FILE_NOT_FOUND : found; }

KivBasResult RequireUnchangeable(const KivBasCheckedFolder& folder) {
  return folder.IsUnchangeable() ? BAS_OK : BAS_E_NOT_SUPPORTED;
}

// Another user's file stays theirs, even in a folder that the setup made. The folder is unchangeable, so the name left
// for the restart names what was judged here.
KivBasResult RequireMadeBySetup(const KivBasCheckedFolder& folder, KivBasStringView name) {
  KivBasHandle entry;
  KIV_TRY(
      folder.OpenEntry(name, {.access = READ_CONTROL | SYNCHRONIZE, .options = FILE_OPEN_FOR_BACKUP_INTENT}, entry));
  KivBasSid owner;
  return KivBasRequireMadeBySetup(entry.Get(), owner);
}

// A folder of the tree and where its listing stands.
struct Level {
  KivBasCheckedFolder folder;
  KivBasDirectoryEnumerator listing;
};

}  // namespace

KivBasResult KivSetupFileMover::ScheduleTreeDelete(KivBasStringView folder) const {
  // An empty path would name the current folder.
  if (folder.IsEmpty() || KivBasIsDriveRoot(folder)) return BAS_E_INVALIDARG;
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  KivBasCheckedFolder top;
  KIV_TRY_TRACED(logger_, FoundOrNot(top.OpenExisting(folder, base)), folder);
  KIV_TRY_TRACED(logger_, RequireUnchangeable(top), folder);
  return ScheduleChildren(std::move(top));
}

KivBasResult KivSetupFileMover::ScheduleFileDelete(KivBasStringView path) const {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  KivBasCheckedFolder folder;
  KivBasString name;
  KIV_TRY_TRACED(logger_, FoundOrNot(folder.OpenExistingFolderOf(path, name, base)), path);
  return ScheduleEntry(folder, name);
}

KivBasResult KivSetupFileMover::ScheduleEntry(const KivBasCheckedFolder& folder, KivBasStringView name) const {
  KivBasFileBasicInfo info;
  KIV_TRY_TRACED(logger_, FoundOrNot(folder.QueryEntry(name, info)), name);
  KIV_TRY_TRACED(logger_, RequireUnchangeable(folder), name);
  KIV_TRY_TRACED(logger_, RequireMadeBySetup(folder, name), name);
  return Schedule(folder, name);
}

// The levels are kept on the heap, so that no depth is too deep. A folder is left once all that it holds is.
KivBasResult KivSetupFileMover::ScheduleChildren(KivBasCheckedFolder top) const {
  KivBasVector<KivBasOwnerPtr<Level>> levels;
  KivBasOwnerPtr<Level> first;
  KIV_TRY(first.Create());
  first->folder = std::move(top);
  KIV_TRY_TRACED(logger_, first->folder.List(KivBasEntryFilter::kChildren, first->listing));
  KIV_TRY(levels.PushBack(std::move(first)));
  while (true) {
    Level& level = *levels.Back();
    if (!level.listing.HasCurrent()) {
      const KivBasResult scheduled = Schedule(level.folder.path());
      if (levels.Size() == 1) return scheduled;
      levels.PopBack();
      continue;
    }
    const KivBasDirectoryRecord& entry = level.listing.current();
    const KivBasFileBasicInfo info{entry.attributes};
    KivBasOwnerPtr<Level> child;
    if (info.IsReparsePoint()) {
      // Windows might follow it when it deletes it by name.
      KIV_TRACE_WARN(logger_, BAS_E_NOT_SUPPORTED, KivBasStringView(entry.name));
    } else if (!info.IsDirectory()) {
      const KivBasResult judged = RequireMadeBySetup(level.folder, entry.name);
      KIV_TRACE_IF_FAILED(logger_, kWarn, judged, KivBasStringView(entry.name));
      if (Succeeded(judged)) (void)Schedule(level.folder, entry.name);
    } else {
      KIV_TRY(child.Create());
      const KivBasResult entered = child->folder.OpenChild(level.folder, entry.name);
      const KivBasResult judged = Failed(entered) ? entered : RequireUnchangeable(child->folder);
      const KivBasResult listed =
          Failed(judged) ? judged : child->folder.List(KivBasEntryFilter::kChildren, child->listing);
      KIV_TRACE_IF_FAILED(logger_, kWarn, listed, KivBasStringView(entry.name));
      if (Failed(listed)) child = {};
    }
    KIV_TRACE_IF_FAILED(logger_, kWarn, FoundOrNot(level.listing.MoveNext()), level.folder.path());
    if (child) KIV_TRY(levels.PushBack(std::move(child)));
  }
}

KivBasResult KivSetupFileMover::Schedule(const KivBasCheckedFolder& folder, KivBasStringView name) const {
  KivBasString path;
  KIV_TRY(folder.PathOf(name, path));
  return Schedule(path);
}

KivBasResult KivSetupFileMover::Schedule(KivBasStringView path) const {
  KIV_TRACE_INFO(logger_, path);
  KivBasString terminated;
  KIV_TRY(terminated.Assign(path));
  const bool scheduled = MoveFileExW(terminated.CStr(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  KIV_TRY_TRACED(logger_, scheduled ? BAS_OK : KivBasLastError(), path);
  return BAS_OK;
}
