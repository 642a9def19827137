#include "system/files/delete.h"

#include "base/outcomes.h"
#include "base/paths/path_parts.h"
#include "base/paths/volume_root.h"
#include "system/files/checked_folder.h"
#include "system/files/copy_move.h"
#include "system/files/directory_enumerator.h"
#include "system/files/links.h"
#include "system/files/nt_path.h"
#include "system/files/temp_names.h"
#include "system/security/owner.h"

namespace {

enum class Kind : ULONG { kFile = FILE_NON_DIRECTORY_FILE, kDirectory = FILE_DIRECTORY_FILE };

NTSTATUS Open(const KivBasEntryLocation& location, Kind kind, ACCESS_MASK access, KivBasHandle& file) {
  const ULONG options = static_cast<ULONG>(kind) | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT;
  return KivBasOpenWithoutFollowing(location, {.access = access | SYNCHRONIZE, .options = options}, file);
}

// Whoever made the entry, judged on the handle that deletes it or lists it, where the flags ask for that.
KivBasResult JudgeMaker(HANDLE entry, KivBasDeleteFlags flags) {
  if (!HasFlag(flags, KivBasDeleteFlags::kOnlyMadeBySetup)) return BAS_OK;
  KivBasSid owner;
  return KivBasRequireMadeBySetup(entry, owner);
}

ACCESS_MASK JudgingAccess(KivBasDeleteFlags flags) {
  return HasFlag(flags, KivBasDeleteFlags::kOnlyMadeBySetup) ? READ_CONTROL : 0;
}

KivBasResult Remove(const KivBasEntryLocation& location, Kind kind, KivBasDeleteFlags flags) {
  const ACCESS_MASK judging = JudgingAccess(flags);
  KivBasHandle file;
  if (HasFlag(flags, KivBasDeleteFlags::kClearAttributes) &&
      NtSuccess(Open(location, kind, DELETE | FILE_WRITE_ATTRIBUTES | judging, file))) {
    KIV_TRY(JudgeMaker(file.Get(), flags));
    // If this fails and it matters, the removal says so.
    BasSetFileInformation(file.Get(), FileBasicInformation,
                          FILE_BASIC_INFORMATION{.FileAttributes = FILE_ATTRIBUTE_NORMAL});
  }
  if (!file) {
    KIV_TRY(NtResult(Open(location, kind, DELETE | judging, file)));
    KIV_TRY(JudgeMaker(file.Get(), flags));
  }
  return NtResult(BasSetFileInformation(file.Get(), FileDispositionInformation, FILE_DISPOSITION_INFORMATION{TRUE}));
}

// Another process holds it open, or runs it: a program that is running cannot be deleted. Either is answered as in use.
bool IsHeld(KivBasResult result) {
  return result == NtResult(STATUS_SHARING_VIOLATION) || result == NtResult(STATUS_CANNOT_DELETE);
}

bool IsNotEmpty(KivBasResult result) { return result == NtResult(STATUS_DIRECTORY_NOT_EMPTY); }

KivBasResult RemovePath(KivBasStringView path, Kind kind, KivBasDeleteFlags flags) {
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  return Remove({.name = *nt_path.Get()}, kind, flags);
}

// Whatever path led to it: the root of a volume or share has a lone backslash for its name within the volume. A longer
// name does not fit, and says so.
NTSTATUS QueryIsVolumeRoot(HANDLE folder, bool& is_root) {
  FILE_NAME_INFORMATION name{};
  const NTSTATUS status = BasQueryFileInformation(folder, FileNameInformation, name);
  is_root = NtSuccess(status) && name.FileNameLength == sizeof(wchar_t) && name.FileName[0] == L'\\';
  return status == STATUS_BUFFER_OVERFLOW ? STATUS_SUCCESS : status;
}

// Empties a directory with all below it. Every child is opened through its parent's handle, so that nobody can redirect
// the walk by putting a link in a directory's place, and the levels are kept on the heap, so that no depth is too deep.
class TreeEmptier {
 public:
  explicit TreeEmptier(KivBasDeleteFlags flags) : flags_(flags) {}

  // Fails only when the top cannot be listed or is a root: what stays further down shows when the top is removed.
  KivBasResult Run(const KivBasEntryLocation& top) {
    KIV_TRY(Enter(top));
    while (!levels_.IsEmpty()) {
      if (!levels_.Back()->HasCurrent()) {
        levels_.PopBack();
        if (levels_.IsEmpty()) break;
      } else if (EnterCurrent()) {
        continue;
      }
      KIV_TRY(RemoveCurrentAndMoveOn());
    }
    return BAS_OK;
  }

  // BAS_E_SHARING_VIOLATION where an entry that stayed was in use, or else what kept the first that stayed.
  KivBasResult kept() const { return kept_; }

 private:
  // Adds a level, unless the directory is a link.
  KivBasResult Enter(const KivBasEntryLocation& location) {
    KivBasHandle directory;
    KIV_TRY(NtResult(Open(location, Kind::kDirectory,
                          FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | JudgingAccess(flags_), directory)));
    // The top that is walked is asked again, since the path may lead elsewhere by now.
    if (levels_.IsEmpty()) {
      bool is_root = false;
      KIV_TRY(NtResult(QueryIsVolumeRoot(directory.Get(), is_root)));
      if (is_root) return BAS_E_INVALIDARG;
    }
    bool is_link = false;
    KIV_TRY(NtResult(KivBasQueryIsLink(directory.Get(), is_link)));
    if (is_link) return BAS_OK;
    KIV_TRY(JudgeMaker(directory.Get(), flags_));

    KivBasOwnerPtr<KivBasDirectoryEnumerator> level;
    KIV_TRY(level.Create());
    KIV_TRY(level->Adopt(std::move(directory), {}, KivBasEntryFilter::kChildren));
    return levels_.PushBack(std::move(level));
  }

  bool EnterCurrent() {
    if (!CurrentInfo().IsDirectory() || CurrentInfo().IsReparsePoint()) return false;
    const size_t depth = levels_.Size();
    const KivBasResult entered = Enter(CurrentLocation());
    if (Failed(entered)) Keep(entered);
    return Succeeded(entered) && levels_.Size() > depth;
  }

  KivBasResult RemoveCurrentAndMoveOn() {
    const KivBasResult removed =
        Remove(CurrentLocation(), CurrentInfo().IsDirectory() ? Kind::kDirectory : Kind::kFile, flags_);
    if (Failed(removed) && !IsNotEmpty(removed)) Keep(IsHeld(removed) ? BAS_E_SHARING_VIOLATION : removed);
    const KivBasResult result = levels_.Back()->MoveNext();
    return levels_.Size() == 1 ? result : BAS_OK;
  }

  // A file in use, which may go at the restart, is told of before what kept an entry that stayed earlier.
  void Keep(KivBasResult reason) {
    if (Succeeded(kept_) || KivBasIsInUse(reason)) kept_ = reason;
  }

  KivBasFileBasicInfo CurrentInfo() const { return {levels_.Back()->current().attributes}; }

  KivBasEntryLocation CurrentLocation() const {
    KivBasEntryLocation location{.parent = levels_.Back()->handle(), .listed_as_link = CurrentInfo().IsReparsePoint()};
    RtlInitUnicodeString(&location.name, levels_.Back()->current().name);
    return location;
  }

  KivBasDeleteFlags flags_;
  KivBasVector<KivBasOwnerPtr<KivBasDirectoryEnumerator>> levels_;
  KivBasResult kept_ = BAS_OK;
};

// Empties the tree and removes its top. Where the top stays because something in it did, the answer says what kept
// that, so that a caller can tell a file in use from one that it may not delete. A file that another process holds
// open and lets go keeps its name until that process closes it, and leaves the top not empty; so may one that the
// system refuses to delete only as the handle closes, as Wine does with a file that cannot be changed.
KivBasResult RemoveTree(const KivBasEntryLocation& top, KivBasDeleteFlags flags) {
  TreeEmptier emptier(flags);
  KIV_TRY(emptier.Run(top));
  const KivBasResult removed = Remove(top, Kind::kDirectory, flags);
  if (IsNotEmpty(removed) && Failed(emptier.kept())) return emptier.kept();
  return removed;
}

// The entry that the path names, located in its folder, which is opened through no link on the way.
KivBasResult LocateChecked(KivBasStringView path, KivBasStringView base, KivBasCheckedFolder& folder,
                           KivBasEntryLocation& location) {
  KivBasStringView parent, name;
  KIV_TRY(KivBasPathParentView(path, parent, name));
  KIV_TRY(folder.OpenExisting(parent, base));
  return folder.Locate(name, location);
}

}  // namespace

KivBasResult KivBasDeleteFile(KivBasStringView path, KivBasDeleteFlags flags) {
  return RemovePath(path, Kind::kFile, flags);
}

KivBasResult KivBasMakeTempFileName(KivBasStringView path, KivBasDeleteFlags flags) {
  KivBasString temporary;
  KIV_TRY(KivBasTempFilePathIn(KivBasPathParentViewOf(path), temporary));
  KIV_TRY(KivBasMoveFile(path, temporary, KivBasIfExists::kReplace));
  return KivBasDeleteFile(temporary, flags);
}

KivBasResult KivBasRemoveDirectory(KivBasStringView path) {
  return RemovePath(path, Kind::kDirectory, KivBasDeleteFlags::kNone);
}

bool KivBasIsDriveRoot(KivBasStringView path) {
  KivBasUnicodeString nt_path;
  if (Failed(BasDosPathToNtPath(path, nt_path))) return false;
  if (KivBasIsVolumeRootObjectPath(nt_path.View())) return true;
  // No table knows every way to a volume, so a folder that opens is asked what it is.
  KivBasHandle folder;
  bool is_root = false;
  return NtSuccess(Open({.name = *nt_path.Get()}, Kind::kDirectory, FILE_READ_ATTRIBUTES, folder)) &&
         NtSuccess(QueryIsVolumeRoot(folder.Get(), is_root)) && is_root;
}

KivBasResult KivBasDeleteDirectoryTree(KivBasStringView path, KivBasRecursive recursive, KivBasDeleteFlags flags) {
  if (recursive == KivBasRecursive::kNo) return KivBasRemoveDirectory(path);
  if (KivBasIsDriveRoot(path)) return BAS_E_INVALIDARG;

  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  return RemoveTree({.name = *nt_path.Get()}, flags);
}

KivBasResult KivBasDeleteFileWithoutLinks(KivBasStringView path, KivBasStringView base, KivBasDeleteFlags flags) {
  KivBasCheckedFolder folder;
  KivBasEntryLocation location;
  KIV_TRY(LocateChecked(path, base, folder, location));
  return Remove(location, Kind::kFile, flags | KivBasDeleteFlags::kOnlyMadeBySetup);
}

KivBasResult KivBasDeleteTreeWithoutLinks(KivBasStringView path, KivBasStringView base, KivBasDeleteFlags flags) {
  if (KivBasIsDriveRoot(path)) return BAS_E_INVALIDARG;
  KivBasCheckedFolder folder;
  KivBasEntryLocation top;
  KIV_TRY(LocateChecked(path, base, folder, top));
  return RemoveTree(top, flags | KivBasDeleteFlags::kOnlyMadeBySetup);
}

KivBasResult KivBasDeleteFilesByPattern(KivBasStringView directory, KivBasStringView pattern, KivBasDeleteFlags flags,
                                        uint32_t* count) {
  if (count) *count = 0;
  KIV_TRY(KivBasDirectoryExists(directory));
  return KivBasForEachDirectoryEntry(directory, pattern, KivBasEntryFilter::kFiles,
                                     [&](const KivBasDirectoryEntry& entry) {
                                       KivBasString path;
                                       KIV_TRY(entry.GetFullPath(path));
                                       KIV_TRY(KivBasDeleteFile(path, flags));
                                       if (count) ++*count;
                                       return BAS_OK;
                                     });
}
