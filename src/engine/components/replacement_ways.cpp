/*
 * Carries a replacement to one of its two ends, the new build or the old one, through the swap
 * handed in. Both ways return at the first failed step and finish in EndJournal, so the journal
 * outlives a failure and the work can be taken up again. Going forward also brings the record and
 * the Version in line, from the journal's own values.
 */
#include "engine/components/replacement_ways.h"

#include "engine/components/version_mend.h"
#include "engine/resource_holder.h"
#include "log/trace_failure.h"

namespace {

// Saves the components in the record, or leaves it as it was.
KivBasResult Record(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasStringView product,
                    const KivSetupComponentMap& components) {
  KivSetupPackageCfgReader& record = *context.GetBackupPackageCfgReader();
  KivSetupComponentMap before;
  // Taken before the first change, so that a failed SetComponent or Save can put the product back
  // in memory; otherwise the reader would list builds that were not saved.
  KIV_TRY(record.GetProduct(product, before));
  KivBasResult result = BAS_OK;
  for (const auto& [component, added] : components) {
    if (Failed(result = record.SetComponent(product, component, added.build, added.files))) break;
  }
  if (Succeeded(result)) result = record.Save();
  if (Failed(result)) {
    KIV_TRACE_ERROR(logger, result, product);
    KIV_TRACE_IF_FAILED(logger, kError, record.RestoreProduct(product, std::move(before)), product);
  }
  return result;
}

// Only once the copy and its record agree does the journal go, and the folders beside belong to nobody after it.
KivBasResult EndJournal(KivSetupResourceHolder& context, KivNamedLogger logger, KivSetupWorkerFileProxy& worker,
                        const KivSetupCopySwap& swap) {
  KivBasString path;
  KIV_TRY(SetupJournalPath(context, path));
  // If the delete fails, the folders beside stay, since a later settle still looks in them.
  KIV_TRY_TRACED(logger, worker.DeleteFile(path, KivSetupDeleteTime::kNow), path);
  swap.RemoveFoldersBeside();
  return BAS_OK;
}

}  // namespace

KivBasResult SetupGoForward(KivSetupResourceHolder& context, KivNamedLogger logger, KivSetupWorkerFileProxy& worker,
                            const KivSetupCopySwap& swap, bool recorded, bool flushes) {
  const KivSetupReplacementJournal& journal = swap.journal();
  KIV_TRY(swap.Forward());
  if (flushes) KIV_TRY_TRACED(logger, swap.Flush());
  // After the renames, because a settle takes new builds in the record as proof that all were
  // done.
  if (!recorded) KIV_TRY(Record(context, logger, journal.product, journal.components));
  KIV_TRY(SetupSaveVersion(context, logger, worker, journal.version, flushes));
  return EndJournal(context, logger, worker, swap);
}

KivBasResult SetupGoBack(KivSetupResourceHolder& context, KivNamedLogger logger, KivSetupWorkerFileProxy& worker,
                         const KivSetupCopySwap& swap, bool flushes) {
  KIV_TRY(swap.Back());
  if (flushes) KIV_TRY_TRACED(logger, swap.Flush());
  return EndJournal(context, logger, worker, swap);
}
