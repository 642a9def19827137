#include "engine/components/unrecorded_copies.h"

#include "api/replaced_folder.h"
#include "api/worker/proxies.h"
#include "base/paths/path_checks.h"
#include "base/text/text_compare.h"
#include "engine/components/copy_swap.h"
#include "engine/components/replacement_journal.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/directory_enumerator.h"

KivBasResult SetupRemoveUnrecordedCopies(KivSetupResourceHolder& context, KivNamedLogger logger) {
  KivBasString journal;
  KIV_TRY(SetupJournalPath(context, journal));
  bool journal_there = true;
  KIV_TRY_TRACED(logger, SetupIsThere(KivBasFileExists(journal), journal_there), journal);
  if (journal_there) return BAS_OK;
  const KivSetupPackageCfgReader& record = *context.GetBackupPackageCfgReader();
  // A copy that the record here lacks may be named in the file all the same.
  if (!record.ListsTheFile()) return BAS_OK;
  KivBasStringVector products;
  KIV_TRY(record.GetProductNames(products));
  KivBasSet<KivBasStringView, KivBasFileNameLess> recorded;
  for (const KivBasString& product : products) KIV_TRY(recorded.Insert(product.View()));
  KivBasString backup;
  KIV_TRY(context.GetVariables()->GetString(svProductBackupDir, backup));
  KivBasStringVector unrecorded;
  const KivBasResult listed = KivBasForEachDirectoryEntry(
      backup, L"*", KivBasEntryFilter::kDirectories, [&](const KivBasDirectoryEntry& entry) -> KivBasResult {
        KivBasStringView product = entry.GetName();
        for (const KivBasStringView suffix : {kStagedSuffix, kSavedSuffix}) {
          if (KivBasEndsWithNoCase(product, suffix)) product = product.Left(product.Length() - suffix.Length());
        }
        if (recorded.Contains(product)) return BAS_OK;
        KivBasString path;
        KIV_TRY(entry.GetFullPath(path));
        return unrecorded.PushBack(std::move(path));
      });
  bool backup_there = false;
  KIV_TRY_TRACED(logger, SetupIsThere(listed, backup_there), backup.View());
  KivSetupWorkerFileProxy worker(logger, context.GetMessageRouter());
  for (const KivBasString& folder : unrecorded) {
    KIV_TRACE_INFO(logger, folder);
    KIV_TRACE_IF_FAILED(logger, kWarn, worker.DeleteTree(folder), folder);
  }
  return BAS_OK;
}
