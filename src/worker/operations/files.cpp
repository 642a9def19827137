#include "worker/operations/files.h"

#include "base/outcomes.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/delete.h"
#include "system/files/text_files.h"
#include "system/files/whole_file.h"
#include "worker/operations/install_base.h"

namespace {

constexpr KivBasStringView kSideSuffix = L".old";

KivBasResult StandsInFor(KivSetupFlush flush, KivBasStandsIn& stands_in) {
  if (flush > KivSetupFlush::kBeforeItsName) return BAS_E_INVALID_DATA;
  stands_in = flush == KivSetupFlush::kBeforeItsName ? KivBasStandsIn::kForOneMovedAside : KivBasStandsIn::kForNone;
  return BAS_OK;
}

// A program that runs, or a library that is loaded, may be renamed but not replaced: Windows denies the rename onto it.
// That is in use, and the engine expects it of the program that runs the update; a denial where no file is in the way
// is a failure of its own.
KivBasResult InUseWhereThere(KivBasResult moved, const KivBasCheckedFolder& target, KivBasStringView name) {
  KivBasFileBasicInfo there{};
  return moved == BAS_E_ACCESS_DENIED && Succeeded(target.QueryEntry(name, there)) ? BAS_E_SHARING_VIOLATION : moved;
}

}  // namespace

KivBasResult KivSetupFileOperations::CopyFileToDirectory(KivBasStringView file, KivBasStringView folder,
                                                         KivSetupCopyMode mode, KivSetupFlush flush) {
  KivBasStringVector files;
  KIV_TRY(files.PushBack(file));
  return CopyFilesToDirectory(files, folder, mode, flush);
}

KivBasResult KivSetupFileOperations::CopyFilesToDirectory(const KivBasStringVector& files, KivBasStringView folder,
                                                          KivSetupCopyMode mode, KivSetupFlush flush) {
  if (mode > KivSetupCopyMode::kOverwriteOrMoveAside) return BAS_E_INVALID_DATA;
  KivBasStandsIn stands_in = KivBasStandsIn::kForNone;
  KIV_TRY(StandsInFor(flush, stands_in));
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  for (const KivBasString& file : files) {
    if (file.IsEmpty()) return BAS_E_INVALIDARG;
  }
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  const KivBasCheckedFolder* target = nullptr;
  KIV_TRY(folders_.Open(logger_, folder, base, target));
  KivBasResult copied = BAS_OK;
  for (const KivBasString& file : files) {
    if (Failed(copied = CopyInto(file, *target, mode, stands_in))) {
      KIV_TRACE_INFO(logger_, copied, file);
      break;
    }
  }
  // The engine deletes what it made in the temporary folder itself, and a folder held open would stay.
  if (Failed(copied) || target->IsTemporary()) folders_.Forget(*target);
  return copied;
}

KivBasResult KivSetupFileOperations::CopyInto(KivBasStringView file, const KivBasCheckedFolder& target,
                                              KivSetupCopyMode mode, KivBasStandsIn stands_in) {
  // A link in the way is refused before anything is written, and no second try may go round it. The copy replaces a
  // read-only target itself. Both tries read the source that was opened once.
  KivBasHandle source;
  uint64_t size = 0;
  KIV_TRY(OpenSource(file, target.base(), source, size));
  const KivBasStringView name = KivBasPathFileNameOf(file);
  const auto if_exists = mode == KivSetupCopyMode::kFailIfExists ? KivBasIfExists::kFail : KivBasIfExists::kReplace;
  const KivBasResult copied = KivBasCopyOpenFileWhole(source.Get(), size, target, name, if_exists, stands_in);
  if (copied == BAS_E_NOT_SUPPORTED) return copied;
  const bool may_retry = Failed(copied) && mode == KivSetupCopyMode::kOverwriteOrMoveAside;
  return may_retry ? ReplaceFileInUse(source.Get(), size, target, name) : copied;
}

// A run of copies mostly comes from one folder, which is checked once.
KivBasResult KivSetupFileOperations::OpenSource(KivBasStringView file, KivBasStringView base, KivBasHandle& source,
                                                uint64_t& size) {
  KivBasStringView folder, name;
  KIV_TRY(KivBasPathParentView(file, folder, name));
  const bool known = source_folder_.IsOpen() && KivBasEqualsNoCase(source_folder_.path(), folder) &&
                     KivBasEqualsNoCase(source_folder_.base(), base);
  if (!known) KIV_TRY(source_folder_.OpenExisting(folder, base));
  const KivBasResult opened = KivBasOpenForReadingIn(source_folder_, name, source, size);
  // The engine deletes what it made in the temporary folder itself, and a folder held open would stay.
  if (Failed(opened) || source_folder_.IsTemporary()) source_folder_ = {};
  return opened;
}

KivBasResult KivSetupFileOperations::WriteTextFile(KivBasStringView path, KivBasStringView content,
                                                   KivSetupFlush flush) {
  KivBasStandsIn stands_in = KivBasStandsIn::kForNone;
  KIV_TRY(StandsInFor(flush, stands_in));
  // The writer puts a CR before every LF, also before one that has it.
  KivBasString lines;
  KIV_TRY(lines.Assign(content));
  KIV_TRY(lines.ReplaceAll(L"\r\n", L"\n"));
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  return KivBasWriteTextFile(path, lines, base, stands_in);
}

KivBasResult KivSetupFileOperations::MoveFilesToDirectory(const KivBasStringVector& files,
                                                          KivBasStringView folder) const {
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  for (const KivBasString& file : files) {
    if (file.IsEmpty()) return BAS_E_INVALIDARG;
  }
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  KivBasCheckedFolder source, target;
  KivBasString source_folder;
  bool source_missing = false;
  for (const KivBasString& file : files) {
    KivBasStringView from, name;
    KIV_TRY(KivBasPathParentView(file, from, name));
    if (source_folder.IsEmpty() || !KivBasEqualsNoCase(from, source_folder)) {
      KIV_TRY(source_folder.Assign(from));
      // Where its folder is missing, so is each of its files.
      const KivBasResult opened = source.OpenExisting(from, base);
      source_missing = KivBasIsNotThere(opened);
      if (!source_missing) KIV_TRY_TRACED(logger_, opened, file);
    }
    if (source_missing) continue;
    if (!target.IsOpen()) KIV_TRY(target.Open(folder, base));
    KivBasResult moved = source.MoveInto(name, target, name, KivBasIfExists::kReplace);
    if (KivBasIsNotThere(moved)) continue;
    moved = InUseWhereThere(moved, target, name);
    if (KivBasIsInUse(moved)) {
      KIV_TRACE_INFO(logger_, moved, file);
      return moved;
    }
    KIV_TRY_TRACED(logger_, moved, file);
  }
  return BAS_OK;
}

KivBasResult KivSetupFileOperations::FlushFolders(const KivBasStringVector& folders) const {
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  for (const KivBasString& path : folders) {
    KivBasCheckedFolder folder;
    const KivBasResult opened = folder.OpenExisting(path, base);
    if (KivBasIsNotThere(opened)) continue;
    KIV_TRY_TRACED(logger_, opened, path);
    KIV_TRY_TRACED(logger_, folder.Flush(), path);
  }
  return BAS_OK;
}

KivBasResult KivSetupFileOperations::DeleteFile(KivBasStringView path) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  return KivBasForgiveNotThere(KivBasDeleteFileWithoutLinks(path, base, KivBasDeleteFlags::kClearAttributes));
}

KivBasResult KivSetupFileOperations::DeleteDirectoryTree(KivBasStringView folder) {
  // An empty path would name the worker's current folder.
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString base;
  KIV_TRY(KivSetupReadInstallBase(base));
  return KivBasForgiveNotThere(KivBasDeleteTreeWithoutLinks(folder, base, KivBasDeleteFlags::kClearAttributes));
}

// The old file is given up only when the new one is in its place. Both moves go through the folder's checked handle.
KivBasResult KivSetupFileOperations::ReplaceFileInUse(HANDLE source, uint64_t size, const KivBasCheckedFolder& folder,
                                                      KivBasStringView name) const {
  KivBasString side_name;
  KIV_TRY(RenameToOld(folder, name, side_name));
  // The old file goes at the restart, so the new one must be on the disk by then.
  const KivBasStandsIn stands_in = side_name.IsEmpty() ? KivBasStandsIn::kForNone : KivBasStandsIn::kForOneMovedAside;
  const KivBasResult copied = KivBasCopyOpenFileWhole(source, size, folder, name, KivBasIfExists::kFail, stands_in);
  if (side_name.IsEmpty()) return copied;

  if (Failed(copied)) {
    KIV_TRACE_IF_FAILED(logger_, kError, folder.Rename(side_name, name, KivBasIfExists::kReplace), name);
  } else {
    (void)ScheduleDelete(folder, side_name);
  }
  return copied;
}

// `side_name` stays empty when there is no file to move. An earlier side file moves on in the same way, and is left for
// the next restart where the folder lets that be done safely; elsewhere it stays, as the side file of a copy does.
KivBasResult KivSetupFileOperations::RenameToOld(const KivBasCheckedFolder& folder, KivBasStringView name,
                                                 KivBasString& side_name) const {
  KivBasFileBasicInfo info;
  const KivBasResult found = folder.QueryEntry(name, info);
  if (KivBasIsNotThere(found) || info.IsDirectory()) return BAS_OK;

  KivBasString next_name;
  KIV_TRY(next_name.Concat(name, kSideSuffix));
  // A name that cannot even be looked up is no earlier side file, and a longer one would fare no better.
  KivBasFileBasicInfo next;
  if (Succeeded(folder.QueryEntry(next_name, next)) && !next.IsDirectory()) {
    KivBasString displaced;
    KIV_TRY(RenameToOld(folder, next_name, displaced));
    (void)ScheduleDelete(folder, displaced);
  }
  KIV_TRY(folder.Rename(name, next_name, KivBasIfExists::kFail));
  side_name = std::move(next_name);
  return BAS_OK;
}

KivBasResult KivSetupFileOperations::ScheduleDelete(const KivBasCheckedFolder& folder, KivBasStringView name) const {
  return mover_.ScheduleEntry(folder, name);
}
