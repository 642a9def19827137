#include "engine/components/settle.h"

#include "api/replaced_folder.h"
#include "api/worker/command_line.h"
#include "base/text/text_compare.h"
#include "engine/components/names.h"
#include "engine/components/replacement_ways.h"
#include "engine/resource_holder.h"
#include "engine/start_state.h"
#include "engine/variables.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/directory_enumerator.h"

namespace {

// The record is saved after the last rename, so a record that names the new builds says that all of them were done.
bool IsRecorded(const KivSetupReplacementJournal& journal, const KivSetupPackageCfgReader& record) {
  KivBasStringMap<uint32_t> recorded;
  if (Failed(record.GetComponents(journal.product, recorded))) return false;
  for (const auto& [component, build] : journal.builds) {
    const uint32_t* has = recorded.FindValue(component);
    if (!has || *has != build) return false;
  }
  return true;
}

KivBasResult ReloadRecord(KivSetupResourceHolder& context, KivNamedLogger logger) {
  KivBasString path;
  KIV_TRY(SetupApiGetBackupPackageCfgPath(*context.GetVariables(), path));
  return SetupLoadBackupRecord(*context.GetBackupPackageCfgReader(), path, logger);
}

// Past its point of no return a replacement goes forward: where the record does not name the new builds yet, the
// journal's own list of them does.
KivBasResult GoesForward(const KivSetupReplacementJournal& journal, KivBasStringView staged,
                         const KivSetupPackageCfgReader& record, bool& forward, bool& recorded) {
  recorded = IsRecorded(journal, record);
  forward = recorded;
  if (forward || journal.components.IsEmpty()) return BAS_OK;
  return SetupIsPastLastRename(journal, staged, forward);
}

bool SameFolder(KivBasStringView one, KivBasStringView other) {
  return KivBasEqualsNoCase(one.TrimmedRight(L"\\"), other.TrimmedRight(L"\\"));
}

KivBasResult AddIfThere(KivBasStringView folder, KivBasStringVector& folders) {
  bool there = false;
  KIV_TRY(SetupIsThere(KivBasDirectoryExists(folder), there));
  return there ? folders.PushBack(folder) : BAS_OK;
}

}  // namespace

KivBasResult SetupFindSettlingWorker(KivSetupResourceHolder& context, KivNamedLogger logger,
                                     KivBasStringView engine_folder, KivBasString& worker_folder) {
  KIV_TRY(worker_folder.Assign(engine_folder));
  KivBasString path;
  KivSetupReplacementJournal journal;
  bool says_nothing = false;
  if (Failed(SetupReadJournal(context, logger, path, journal, says_nothing))) return BAS_OK;
  // A journal of a folder that the setup does not know is deleted by the settle, and names no worker meanwhile.
  bool known = false;
  if (Failed(SetupIsCopyOfTheSetup(context, journal, known)) || !known) return BAS_OK;
  KIV_TRY_TRACED(logger, ReloadRecord(context, logger));
  KivBasString staged, saved;
  KIV_TRY(SetupNameFoldersBeside(journal.folder, staged, saved));
  if (!SameFolder(engine_folder, journal.folder) && !SameFolder(engine_folder, staged) &&
      !SameFolder(engine_folder, saved))
    return BAS_OK;
  // The engine is of the copy that is settled, and of the build that the settle goes to; so is the worker wherever
  // that direction still finds it, and it is only ever renamed.
  bool forward = false, recorded = false;
  KIV_TRY_TRACED(logger, GoesForward(journal, staged, *context.GetBackupPackageCfgReader(), forward, recorded));
  const KivBasString& beside = forward ? staged : saved;
  bool there = false;
  KIV_TRY_TRACED(logger, SetupFileIsThere(beside, kWorkerFileName, there), beside.View());
  KIV_TRY(worker_folder.Assign(there ? beside.View() : journal.folder.View()));
  KIV_TRACE_INFO(logger, worker_folder, forward);
  return BAS_OK;
}

KivBasResult SetupSettleReplacement(KivSetupResourceHolder& context, KivNamedLogger logger) {
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  KivBasString path;
  KivSetupReplacementJournal journal;
  bool says_nothing = false;
  // The worker writes it whole, so one that says nothing says nothing that could be done.
  if (const KivBasResult read = SetupReadJournal(context, logger, path, journal, says_nothing); Failed(read)) {
    return says_nothing ? worker.DeleteFile(path, KivSetupDeleteTime::kNow) : read;
  }
  bool known = false;
  KIV_TRY(SetupIsCopyOfTheSetup(context, journal, known));
  if (!known) {
    // No replacement of the setup's was ever to be done there.
    KIV_TRACE_ERROR(logger, BAS_E_INVALID_DATA, path, journal.folder.View(), journal.product.View());
    return worker.DeleteFile(path, KivSetupDeleteTime::kNow);
  }
  // A component left out for a missing file may be back.
  KIV_TRY_TRACED(logger, ReloadRecord(context, logger));
  KivSetupCopySwap swap(logger, worker, journal);
  KIV_TRY(swap.Init());
  bool forward = false, recorded = false;
  KIV_TRY_TRACED(logger, GoesForward(journal, swap.staged(), *context.GetBackupPackageCfgReader(), forward, recorded));
  KIV_TRACE_INFO(logger, journal.product, journal.folder, forward, recorded);
  KIV_TRY(forward ? SetupGoForward(context, logger, worker, swap, recorded, true)
                  : SetupGoBack(context, logger, worker, swap, true));
  return ReloadRecord(context, logger);
}

KivBasResult SetupFindFoldersBesideCopies(KivSetupResourceHolder& context, KivNamedLogger logger,
                                          KivBasStringVector& folders) {
  KivBasString setup;
  KIV_TRY(context.GetVariables()->GetPath(svInstallBaseDir, kInstalledSetupFolder, setup));
  KivBasStringVector beside;
  KIV_TRY(SetupListFoldersBesideCopy(setup, beside));
  for (const KivBasString& folder : beside) KIV_TRY_TRACED(logger, AddIfThere(folder, folders), folder);
  KivBasString backup;
  KIV_TRY(context.GetVariables()->GetString(svProductBackupDir, backup));
  const KivBasResult listed = KivBasForEachDirectoryEntry(
      backup, L"*", KivBasEntryFilter::kDirectories, [&](const KivBasDirectoryEntry& entry) -> KivBasResult {
        const KivBasStringView name = entry.GetName();
        if (!KivBasEndsWithNoCase(name, kStagedSuffix) && !KivBasEndsWithNoCase(name, kSavedSuffix)) return BAS_OK;
        KivBasString path;
        KIV_TRY(entry.GetFullPath(path));
        return folders.PushBack(std::move(path));
      });
  bool backup_there = false;
  KIV_TRY_TRACED(logger, SetupIsThere(listed, backup_there), backup.View());
  return BAS_OK;
}

void SetupRemoveFoldersBesideCopies(KivSetupResourceHolder& context, KivNamedLogger logger,
                                    const KivBasStringVector& folders) {
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  for (const KivBasString& folder : folders) {
    KIV_TRACE_INFO(logger, folder);
    SetupRemoveFolderBeside(logger, worker, folder);
  }
}
