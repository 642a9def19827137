#include "worker/operations/files.h"

#include "api/setup_key.h"
#include "base/paths/path_parts.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/delete.h"
#include "system/files/text_files.h"
#include "system/files/whole_file.h"
#include "worker/operations/missing.h"

namespace {

constexpr KivBasStringView kSideSuffix = L".old";

// Below the install base folder that the setup recorded every folder is checked; before the first install there is
// none, and only a file's own folder is.
KivBasResult ReadInstallBase(KivBasString& base) {
  const KivBasResult read = SetupReadInstalledValue(kSetupValueInstallBasePath, base);
  if (Failed(read)) base.Clear();
  return KivSetupForgiveMissing(read);
}

}  // namespace

KivBasResult KivSetupFileOperations::CopyFileToDirectory(KivBasStringView file, KivBasStringView folder,
                                                         KivSetupCopyMode mode) {
  KivBasStringVector files;
  KIV_TRY(files.PushBack(file));
  return CopyFilesToDirectory(files, folder, mode);
}

KivBasResult KivSetupFileOperations::CopyFilesToDirectory(const KivBasStringVector& files, KivBasStringView folder,
                                                          KivSetupCopyMode mode) {
  if (mode > KivSetupCopyMode::kOverwriteOrMoveAside) return BAS_E_INVALID_DATA;
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  for (const KivBasString& file : files) {
    if (file.IsEmpty()) return BAS_E_INVALIDARG;
  }
  KivBasString base;
  KIV_TRY(ReadInstallBase(base));
  const KivBasCheckedFolder* target = nullptr;
  KIV_TRY(folders_.Open(folder, base, target));
  KivBasResult copied = BAS_OK;
  for (const KivBasString& file : files) {
    if (Failed(copied = CopyInto(file, *target, mode))) {
      KIV_TRACE_INFO(logger_, copied, file);
      break;
    }
  }
  // The engine deletes what it made in the temporary folder itself, and a folder held open would stay.
  if (Failed(copied) || target->IsTemporary()) folders_.Forget(*target);
  return copied;
}

KivBasResult KivSetupFileOperations::CopyInto(KivBasStringView file, const KivBasCheckedFolder& target,
                                              KivSetupCopyMode mode) const {
  // A link in the way is refused before anything is written, and no second try may go round it. The copy replaces a
  // read-only target itself.
  const KivBasStringView name = KivBasPathFileNameOf(file);
  const auto if_exists = mode == KivSetupCopyMode::kFailIfExists ? KivBasIfExists::kFail : KivBasIfExists::kReplace;
  const KivBasResult copied = KivBasCopyFileWhole(file, target, name, if_exists);
  if (copied == BAS_E_NOT_SUPPORTED) return copied;
  const bool may_retry = Failed(copied) && mode == KivSetupCopyMode::kOverwriteOrMoveAside;
  return may_retry && Succeeded(KivBasFileExists(file)) ? ReplaceFileInUse(file, target, name) : copied;
}

KivBasResult KivSetupFileOperations::WriteTextFile(KivBasStringView path, KivBasStringView content) {
  // The writer puts a CR before every LF, also before one that has it.
  KivBasString lines;
  KIV_TRY(lines.Assign(content));
  KIV_TRY(lines.ReplaceAll(L"\r\n", L"\n"));
  KivBasString base;
  KIV_TRY(ReadInstallBase(base));
  return KivBasWriteTextFile(path, lines, base);
}

KivBasResult KivSetupFileOperations::DeleteFile(KivBasStringView path) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString base;
  KIV_TRY(ReadInstallBase(base));
  return KivSetupForgiveMissing(KivBasDeleteFileWithoutLinks(path, base));
}

KivBasResult KivSetupFileOperations::DeleteDirectoryTree(KivBasStringView folder) {
  // An empty path would name the worker's current folder.
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString base;
  KIV_TRY(ReadInstallBase(base));
  return KivSetupForgiveMissing(KivBasDeleteTreeWithoutLinks(folder, base, KivBasDeleteFlags::kClearAttributes));
}

// The old file is given up only when the new one is in its place. Both moves go through the folder's checked handle.
KivBasResult KivSetupFileOperations::ReplaceFileInUse(KivBasStringView file, const KivBasCheckedFolder& folder,
                                                      KivBasStringView name) const {
  KivBasString side_name;
  KIV_TRY(RenameToOld(folder, name, side_name));
  // The old file goes at the restart, so the new one must be on the disk by then.
  const KivBasStandsIn stands_in = side_name.IsEmpty() ? KivBasStandsIn::kForNone : KivBasStandsIn::kForOneMovedAside;
  const KivBasResult copied = KivBasCopyFileWhole(file, folder, name, KivBasIfExists::kFail, stands_in);
  if (side_name.IsEmpty()) return copied;

  if (Failed(copied)) {
    KIV_TRACE_IF_FAILED(logger_, kError, folder.Rename(side_name, name, KivBasIfExists::kReplace), name);
  } else {
    (void)ScheduleDelete(folder, side_name);
  }
  return copied;
}

// `side_name` stays empty when there is no file to move. An earlier side file moves on in the same way, and is left for
// the next restart.
KivBasResult KivSetupFileOperations::RenameToOld(const KivBasCheckedFolder& folder, KivBasStringView name,
                                                 KivBasString& side_name) const {
  KivBasFileBasicInfo info;
  const KivBasResult found = folder.QueryEntry(name, info);
  if (KivSetupIsMissing(found) || info.IsDirectory()) return BAS_OK;

  KivBasString next_name;
  KIV_TRY(next_name.Concat(name, kSideSuffix));
  // A name that cannot even be looked up is no earlier side file, and a longer one would fare no better.
  KivBasFileBasicInfo next;
  if (Succeeded(folder.QueryEntry(next_name, next)) && !next.IsDirectory()) {
    KivBasString displaced;
    KIV_TRY(RenameToOld(folder, next_name, displaced));
    KIV_TRY(ScheduleDelete(folder, displaced));
  }
  KIV_TRY(folder.Rename(name, next_name, KivBasIfExists::kFail));
  side_name = std::move(next_name);
  return BAS_OK;
}

KivBasResult KivSetupFileOperations::ScheduleDelete(const KivBasCheckedFolder& folder, KivBasStringView name) const {
  KivBasString path;
  KIV_TRY(folder.PathOf(name, path));
  return mover_.ScheduleFileDelete(path);
}
