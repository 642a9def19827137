#include "engine/components/copy_swap.h"

#include "api/replaced_folder.h"
#include "base/outcomes.h"
#include "base/paths/path_combine.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"

KivBasResult SetupIsThere(KivBasResult found, bool& there) {
  there = Succeeded(found);
  return there || KivBasIsNotThere(found) ? BAS_OK : found;
}

KivBasResult SetupFileIsThere(KivBasStringView folder, KivBasStringView name, bool& there) {
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder, name, path));
  return SetupIsThere(KivBasFileExists(path), there);
}

KivBasResult SetupListFoldersBesideCopy(KivBasStringView folder, KivBasStringVector& folders) {
  KivBasString staged, saved;
  KIV_TRY(SetupNameFoldersBeside(folder, staged, saved));
  KIV_TRY(folders.PushBack(std::move(staged)));
  return folders.PushBack(std::move(saved));
}

void SetupRemoveFolderBeside(KivNamedLogger logger, KivSetupWorkerFileProxy& worker, KivBasStringView folder) {
  const KivBasResult deleted = worker.DeleteTree(folder);
  if (Succeeded(deleted)) return;
  if (KivBasIsInUse(deleted)) {
    KIV_TRACE_INFO(logger, deleted, folder);
  } else {
    KIV_TRACE_WARN(logger, deleted, folder);
  }
  KIV_TRACE_IF_FAILED(logger, kWarn, KivBasForgiveNotThere(worker.DeleteTreeAtReboot(folder)), folder);
}

KivBasResult SetupIsPastLastRename(const KivSetupReplacementJournal& journal, KivBasStringView staged, bool& past) {
  past = false;
  bool there = false;
  if (journal.files.IsEmpty()) return BAS_OK;
  KIV_TRY(SetupIsThere(KivBasDirectoryExists(staged), there));
  if (!there) return BAS_OK;
  KIV_TRY(SetupFileIsThere(staged, journal.files.Back(), there));
  past = !there;
  return BAS_OK;
}

KivBasResult KivSetupCopySwap::Init() { return SetupNameFoldersBeside(journal_.folder, staged_, saved_); }

KivBasResult KivSetupCopySwap::Forward() const {
  KivBasStringVector old_files, new_files;
  KivBasString path;
  for (size_t index = 0; index < journal_.files.Size(); ++index) {
    const KivBasString& name = journal_.files[index];
    bool staged = false, old = false;
    KIV_TRY_TRACED(logger_, SetupFileIsThere(staged_, name, staged), name, staged_.View());
    if (!staged) continue;
    KIV_TRY(KivBasPathCombine(staged_, name, path));
    KIV_TRY(new_files.PushBack(path.View()));
    if (IsLastFile(index)) continue;
    KIV_TRY_TRACED(logger_, SetupFileIsThere(journal_.folder, name, old), name, journal_.folder.View());
    KIV_TRY(KivBasPathCombine(journal_.folder, name, path));
    if (old) KIV_TRY(old_files.PushBack(path.View()));
  }
  KIV_TRY(worker_.MoveFiles(old_files, saved_));
  const KivBasResult moved = worker_.MoveFiles(new_files, journal_.folder);
  if (!KivBasIsInUse(moved) || !OnlyLastIsStaged()) return moved;
  // The program that runs the update is the one replaced, which the worker answers as in use: it goes beside first,
  // and the next start of the copy's folder between the two renames finds no program there.
  KIV_TRACE_INFO(logger_, moved, journal_.files.Back());
  KivBasStringVector last;
  KIV_TRY(KivBasPathCombine(journal_.folder, journal_.files.Back(), path));
  KIV_TRY(last.PushBack(path.View()));
  KIV_TRY(worker_.MoveFiles(last, saved_));
  last.Clear();
  KIV_TRY(last.PushBack(new_files.Back().View()));
  return worker_.MoveFiles(last, journal_.folder);
}

// Whether the worker stopped at the last file, having renamed all the others into the copy.
bool KivSetupCopySwap::OnlyLastIsStaged() const {
  for (size_t index = 0; index < journal_.files.Size(); ++index) {
    bool staged = false;
    if (Failed(SetupFileIsThere(staged_, journal_.files[index], staged)) || staged != IsLastFile(index)) return false;
  }
  return true;
}

KivBasResult KivSetupCopySwap::Flush() const {
  KivBasStringVector folders;
  KIV_TRY(folders.PushBack(journal_.folder.View()));
  KIV_TRY(folders.PushBack(staged_.View()));
  KIV_TRY(folders.PushBack(saved_.View()));
  return worker_.Flush(folders);
}

KivBasResult KivSetupCopySwap::Back() const {
  bool staged_there = false;
  KIV_TRY_TRACED(logger_, SetupIsThere(KivBasDirectoryExists(staged_), staged_there), staged_.View());
  KivBasStringVector old_files;
  KivBasResult result = BAS_OK;
  for (const KivBasString& name : journal_.files) {
    const KivBasResult step = TakeBack(name, staged_there, old_files);
    KIV_TRACE_IF_FAILED(logger_, kError, step, name, journal_.folder);
    if (Failed(step) && Succeeded(result)) result = step;
  }
  const KivBasResult moved = worker_.MoveFiles(old_files, journal_.folder);
  if (Failed(moved) && Succeeded(result)) result = moved;
  KIV_TRACE_INFO(logger_, journal_.product, journal_.folder, journal_.files.Size());
  return result;
}

void KivSetupCopySwap::RemoveFoldersBeside() const {
  for (const KivBasStringView folder : {staged_.View(), saved_.View()})
    SetupRemoveFolderBeside(logger_, worker_, folder);
}

// Lists the old file of the name for its way back where it went beside, or deletes the new one where it took the
// place of none and is in the copy.
KivBasResult KivSetupCopySwap::TakeBack(KivBasStringView name, bool staged_there, KivBasStringVector& old_files) const {
  bool saved = false;
  KIV_TRY(SetupFileIsThere(saved_, name, saved));
  KivBasString path;
  if (saved) {
    KIV_TRY(KivBasPathCombine(saved_, name, path));
    return old_files.PushBack(path.View());
  }
  if (!MayBeAdded(name, staged_there)) return BAS_OK;
  bool staged = false;
  KIV_TRY(SetupFileIsThere(staged_, name, staged));
  if (staged) return BAS_OK;
  KIV_TRY(KivBasPathCombine(journal_.folder, name, path));
  return worker_.DeleteFile(path, KivSetupDeleteTime::kNow);
}

// Whether a new file that is no longer among the staged ones, and so in the copy, was added there. The journal lists
// those; in one of an earlier build each such file counts, unless the staged folder is gone, which leaves nothing to
// tell.
bool KivSetupCopySwap::MayBeAdded(KivBasStringView name, bool staged_there) const {
  return journal_.lists_added ? journal_.added.Contains(name) : staged_there;
}
