#include "worker/operations/file_mover.h"

#include "base/object/owner_ptr.h"
#include "base/outcomes.h"
#include "log/trace_failure.h"
#include "system/files/delete.h"
#include "system/files/temp_names.h"
#include "system/security/owner.h"
#include "worker/operations/install_base.h"

namespace {

KivBasResult FoundOrNot(KivBasResult found) { return KivBasIsNotThere(found) ? BAS_E_FILE_NOT_FOUND : found; }

KivBasResult RequireUnchangeable(const KivBasCheckedFolder& folder) {
  return folder.IsUnchangeable() ? BAS_OK : BAS_E_NOT_SUPPORTED;
}

// Beside what it names, and no later run's name: one GUID more.
KivBasResult NameAside(KivBasStringView name, KivBasString& aside) {
  KivBasString unique;
  KIV_TRY(KivBasTempNameToBuffer(unique));
  return aside.Concat(name.TrimmedRight(L"\\"), L".", unique);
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
  KivBasCheckedFolder aside;
  KIV_TRY(SetAside(std::move(top), base, aside));
  return ScheduleChildren(std::move(aside));
}

KivBasResult KivSetupFileMover::ScheduleFileDeleteByName(KivBasStringView path) const {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  KivBasCheckedFolder folder;
  KivBasString name;
  KIV_TRY_TRACED(logger_, FoundOrNot(folder.OpenExistingFolderOf(path, name, base)), path);
  KivBasFileBasicInfo info;
  KIV_TRY_TRACED(logger_, FoundOrNot(folder.QueryEntry(name, info)), name);
  KIV_TRY_TRACED(logger_, RequireUnchangeable(folder), name);
  KIV_TRY_TRACED(logger_, RequireMadeBySetup(folder, name), name);
  return Schedule(folder, name);
}

KivBasResult KivSetupFileMover::ScheduleEntry(const KivBasCheckedFolder& folder, KivBasStringView name) const {
  KivBasFileBasicInfo info;
  KIV_TRY_TRACED(logger_, FoundOrNot(folder.QueryEntry(name, info)), name);
  KIV_TRY_TRACED(logger_, RequireUnchangeable(folder), name);
  KIV_TRY_TRACED(logger_, RequireMadeBySetup(folder, name), name);
  KivBasString aside;
  KIV_TRY(NameAside(name, aside));
  KIV_TRY_TRACED(logger_, folder.Rename(name, aside, KivBasIfExists::kFail), name, aside);
  return Schedule(folder, aside);
}

// The entries are listed before any of them moves, so that each is seen once. A link, what another user made and a
// folder that another user may change are not this setup's to move, nor a folder that holds another user's entry or
// such a folder at any depth, and keep the folder where it is.
KivBasResult KivSetupFileMover::SetAside(KivBasCheckedFolder top, KivBasStringView base,
                                         KivBasCheckedFolder& aside) const {
  KivBasString aside_path;
  KIV_TRY(NameAside(top.path(), aside_path));
  KIV_TRY_TRACED(logger_, aside.Open(aside_path, base), aside_path);
  KIV_TRY_TRACED(logger_, RequireUnchangeable(aside), aside_path);
  KIV_TRACE_INFO(logger_, top.path(), aside_path);

  KivBasStringVector movable;
  bool keeps_folder = false;
  KIV_TRY(ListMovable(top, movable, keeps_folder));
  for (const KivBasString& name : movable) {
    KIV_TRACE_IF_FAILED(logger_, kWarn, top.MoveInto(name, aside, name, KivBasIfExists::kFail), name);
  }
  if (keeps_folder) return BAS_OK;
  // The folder's own handle would keep it from moving.
  KivBasString path;
  KIV_TRY(path.Assign(top.path()));
  top = {};
  KivBasCheckedFolder parent;
  KivBasString name;
  const KivBasResult opened = parent.OpenExistingFolderOf(path, name, base);
  KIV_TRACE_IF_FAILED(logger_, kWarn, opened, path);
  if (Failed(opened) || !IsMadeBySetup(parent, name)) return BAS_OK;
  KIV_TRACE_IF_FAILED(logger_, kWarn, parent.MoveInto(name, aside, name, KivBasIfExists::kFail), path);
  return BAS_OK;
}

// The listing is closed once it returns, as its handle would keep the folder from moving too.
KivBasResult KivSetupFileMover::ListMovable(const KivBasCheckedFolder& folder, KivBasStringVector& movable,
                                            bool& keeps_folder) const {
  KivBasDirectoryEnumerator listing;
  KIV_TRY_TRACED(logger_, folder.List(KivBasEntryFilter::kChildren, listing), folder.path());
  while (listing.HasCurrent()) {
    const KivBasDirectoryRecord& entry = listing.current();
    KivBasCheckedFolder child;
    // A folder moves with all that it holds.
    if (IsOurs(folder, entry, child) && (!child.IsOpen() || HoldsOnlyOurs(std::move(child)))) {
      KIV_TRY(movable.PushBack(KivBasStringView(entry.name)));
    } else {
      KIV_TRACE_WARN(logger_, BAS_E_NOT_SUPPORTED, KivBasStringView(entry.name));
      keeps_folder = true;
    }
    KIV_TRY_TRACED(logger_, FoundOrNot(listing.MoveNext()), folder.path());
  }
  return BAS_OK;
}

// A folder among them is opened into `child`.
bool KivSetupFileMover::IsOurs(const KivBasCheckedFolder& folder, const KivBasDirectoryRecord& entry,
                               KivBasCheckedFolder& child) const {
  const KivBasFileBasicInfo info{entry.attributes};
  if (info.IsReparsePoint() || !IsMadeBySetup(folder, entry.name)) return false;
  if (!info.IsDirectory()) return true;
  return Succeeded(child.OpenChild(folder, entry.name)) && child.IsUnchangeable();
}

// Each level is entered through the one above it, and kept on the heap, so that no depth is too deep.
bool KivSetupFileMover::HoldsOnlyOurs(KivBasCheckedFolder top) const {
  KivBasVector<KivBasOwnerPtr<Level>> levels;
  const auto enter = [&](KivBasCheckedFolder folder) {
    KivBasOwnerPtr<Level> level;
    if (Failed(level.Create())) return false;
    level->folder = std::move(folder);
    return Succeeded(level->folder.List(KivBasEntryFilter::kChildren, level->listing)) &&
           Succeeded(levels.PushBack(std::move(level)));
  };
  if (!enter(std::move(top))) return false;
  while (!levels.IsEmpty()) {
    Level& level = *levels.Back();
    if (!level.listing.HasCurrent()) {
      levels.PopBack();
      continue;
    }
    const KivBasDirectoryRecord& entry = level.listing.current();
    // A link below moves with its folder, and what it leads to stays where it is.
    const bool link = KivBasFileBasicInfo{entry.attributes}.IsReparsePoint();
    KivBasCheckedFolder child;
    if (!link && !IsOurs(level.folder, entry, child)) return false;
    if (Failed(FoundOrNot(level.listing.MoveNext()))) return false;
    if (child.IsOpen() && !enter(std::move(child))) return false;
  }
  return true;
}

bool KivSetupFileMover::IsMadeBySetup(const KivBasCheckedFolder& folder, KivBasStringView name) const {
  const KivBasResult judged = RequireMadeBySetup(folder, name);
  KIV_TRACE_IF_FAILED(logger_, kWarn, judged, name);
  return Succeeded(judged);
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
