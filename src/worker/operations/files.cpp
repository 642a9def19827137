#include "worker/operations/files.h"

#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/streams/text_file.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/delete.h"
#include "system/files/file_stream.h"
#include "system/files/write_without_links.h"
#include "worker/operations/missing.h"

namespace {

constexpr KivBasStringView kSideSuffix = L".old";

}  // namespace

KivBasResult KivSetupFileOperations::CopyFileToDirectory(KivBasStringView file, KivBasStringView folder,
                                                         KivSetupCopyMode mode) const {
  if (mode > KivSetupCopyMode::kOverwriteOrMoveAside) return BAS_E_INVALID_DATA;
  if (file.IsEmpty() || folder.IsEmpty()) return BAS_E_INVALIDARG;
  KivBasString target;
  KIV_TRY(KivBasPathCombine(folder, KivBasPathFileNameOf(file), target));

  // A link in the way is refused before anything is written, and no second try may go round it. The copy replaces a
  // read-only target itself.
  const auto if_exists = mode == KivSetupCopyMode::kFailIfExists ? KivBasIfExists::kFail : KivBasIfExists::kReplace;
  const KivBasResult copied = KivBasCopyFileWithoutLinks(file, target, if_exists);
  if (copied == BAS_E_NOT_SUPPORTED) return copied;
  const bool may_retry = Failed(copied) && mode == KivSetupCopyMode::kOverwriteOrMoveAside;
  return may_retry && Succeeded(KivBasFileExists(file)) ? ReplaceFileInUse(file, target) : copied;
}

KivBasResult KivSetupFileOperations::WriteTextFile(KivBasStringView path, KivBasStringView content) {
  // The writer puts a CR before every LF, also before one that has it.
  KivBasString lines;
  KIV_TRY(lines.Assign(content));
  KIV_TRY(lines.ReplaceAll(L"\r\n", L"\n"));

  KivBasFileStream file;
  KIV_TRY(KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kWrite, file));
  KIV_TRY(KivSetupTextFile(file, KivSetupTextEncoding::kUtf8, KivSetupLineBreak::kCrLf).Write(lines));
  return file.Close();
}

KivBasResult KivSetupFileOperations::DeleteFile(KivBasStringView path) {
  if (path.IsEmpty()) return BAS_E_INVALIDARG;
  return KivSetupForgiveMissing(KivBasDeleteFile(path));
}

KivBasResult KivSetupFileOperations::DeleteDirectoryTree(KivBasStringView folder) {
  // An empty path would name the worker's current folder.
  if (folder.IsEmpty()) return BAS_E_INVALIDARG;
  return KivSetupForgiveMissing(
      KivBasDeleteDirectoryTree(folder, KivBasRecursive::kYes, KivBasDeleteFlags::kClearAttributes));
}

// The old file is given up only when the new one is in its place.
KivBasResult KivSetupFileOperations::ReplaceFileInUse(KivBasStringView file, KivBasStringView target) const {
  KivBasString side_name;
  KIV_TRY(RenameToOld(target, side_name));
  const KivBasResult copied = KivBasCopyFileWithoutLinks(file, target, KivBasIfExists::kFail);
  if (side_name.IsEmpty()) return copied;

  if (Failed(copied)) {
    KIV_TRACE_IF_FAILED(logger_, kError, KivBasMoveFile(side_name, target, KivBasIfExists::kReplace), target);
  } else {
    (void)mover_.ScheduleFileDelete(side_name);
  }
  return copied;
}

// `side_name` stays empty when there is no file to move. An earlier side file moves on in the same way, and is left for
// the next restart.
KivBasResult KivSetupFileOperations::RenameToOld(KivBasStringView path, KivBasString& side_name) const {
  KivBasFileBasicInfo info;
  const KivBasResult found = KivBasGetFileAttributes(path, info);
  if (KivSetupIsMissing(found) || info.IsDirectory()) return BAS_OK;

  KivBasString next_name;
  KIV_TRY(next_name.Concat(path, kSideSuffix));
  // A name that cannot even be looked up is no earlier side file, and a longer one would fare no better.
  if (Succeeded(KivBasFileExists(next_name))) {
    KivBasString displaced;
    KIV_TRY(RenameToOld(next_name, displaced));
    KIV_TRY(mover_.ScheduleFileDelete(displaced));
  }
  KIV_TRY(KivBasMoveFile(path, next_name, KivBasIfExists::kFail));
  side_name = std::move(next_name);
  return BAS_OK;
}
