#include "engine/phases/prod_executor.h"

#include "api/json/event_bodies.h"
#include "api/names.h"
#include "api/results.h"
#include "base/object/scope_guard.h"
#include "engine/phases/product_answer.h"
#include "engine/phases/product_files.h"
#include "engine/products/product_api_manager.h"
#include "engine/products/product_queries.h"
#include "engine/statistics/statistics_reporter.h"

KivBasResult KivSetupProdExecutor::Execute(KivBasStringView product, KivSetupPass pass) {
  const KivBasResult result = RunProduct(product);
  KIV_TRACE_INFO(logger_, result, product);
  if (KivSetupStatisticsReporter* statistics = context_.GetStatisticsReporter();
      statistics && pass == KivSetupPass::kFirst)
    KIV_TRACE_IF_FAILED(logger_, kError, statistics->SetProductResult(product, result), product);
  return result;
}

KivBasResult KivSetupProdExecutor::RunProduct(KivBasStringView product) {
  KivSetupMode mode = KivSetupMode::kNone;
  KIV_TRY(SetupQueryProductMode(products(), product, mode));
  if (mode == KivSetupMode::kNone) return KIV_S_SETUP_NOTHING_TO_DO;

  KivSetupProductFiles files(context_, product);
  if (mode != KivSetupMode::kUninstall) {
    const KivBasResult updated = files.UpdateComponents();
    KIV_TRY(updated);
    // An update that the servers offer nothing of is no success: they may hold another product's control file.
    if (mode == KivSetupMode::kUpdate && !files.HasUpdatableComponent())
      return updated == KIV_S_SETUP_NOTHING_TO_UPDATE_FROM ? KIV_E_SETUP_NOTHING_TO_UPDATE_FROM : BAS_OK;
    KIV_TRY(files.StageComponentFiles(mode));
  }
  const KivBasScopeGuard tidy([&] { files.RemoveTemporaryFiles(); });

  // Until the module runs nothing has changed, so the backup still matches what is installed.
  KivSetupProductAnswer answer(product, kEventExecProdFinished, products(), logger_, reminder_interval_ms_);
  KIV_TRY(Start(product, answer));
  const KivBasResult result = AwaitOutcome(product, answer);
  if (Failed(result)) {
    KeepBackupOfWhatStays(files, product, IfUnanswered::kAsBuildsTell);
  } else if (mode == KivSetupMode::kUninstall) {
    // A module can report a removal that its record belies. Where it cannot say, its report is all there is to go by.
    KeepBackupOfWhatStays(files, product, IfUnanswered::kRemoveBackup);
  } else {
    files.BackupComponents();
  }
  return result;
}

// A repair needs the copy of the builds that the product's record names, and only a product that is gone can do
// without one. The version text is no build: a new build may keep it. Where the product cannot tell, no copy that may
// be of another build is kept, and a repair then finds that its source is missing.
void KivSetupProdExecutor::KeepBackupOfWhatStays(KivSetupProductFiles& files, KivBasStringView product,
                                                 IfUnanswered unanswered) const {
  const std::optional<KivSetupProductInfo> after = AskProductInfo(product);
  if ((!after && unanswered == IfUnanswered::kRemoveBackup) || (after && !after->installed)) {
    KIV_TRACE_IF_FAILED(logger_, kError, files.RemoveBackup(), product);
    return;
  }
  KivBasStringMap<uint32_t> named;
  if (const KivBasResult asked = SetupQueryProductComponents(products(), product, named); Failed(asked)) {
    KIV_TRACE_ERROR(logger_, asked, product);
    named.Clear();
  }
  switch (files.CopyOfNamedBuilds(named)) {
    case KivSetupNamedCopy::kBackup:
      return;
    case KivSetupNamedCopy::kStaged:
      return files.BackupComponents();
    case KivSetupNamedCopy::kNone:
      KIV_TRACE_IF_FAILED(logger_, kError, files.RemoveBackup(), product);
      return;
  }
}

std::optional<KivSetupProductInfo> KivSetupProdExecutor::AskProductInfo(KivBasStringView product) const {
  KivSetupProductInfo info;
  if (const KivBasResult asked = SetupQueryProductInfo(products(), product, info); Failed(asked)) {
    KIV_TRACE_ERROR(logger_, asked, product);
    return std::nullopt;
  }
  return info;
}

KivBasResult KivSetupProdExecutor::Start(KivBasStringView product, KivSetupProductAnswer& answer) {
  // A cancel sets the variable before it raises the event, so in this order one of the two is seen.
  KIV_TRY(answer.Expect(*context_.GetEventsHub()));
  if (IsCanceled()) return BAS_E_ABORTED;
  return products().RunProductCommand(kCommandExecute, {}, product);
}

KivBasResult KivSetupProdExecutor::AwaitOutcome(KivBasStringView product, KivSetupProductAnswer& answer) {
  if (answer.WaitUnlessCanceled() == BAS_E_ABORTED) {
    KIV_TRACE_INFO(logger_, kCommandCancel, product);
    KIV_TRY_TRACED(logger_, products().RunProductCommand(kCommandCancel, {}, product), product);
  }
  KivBasString json;
  KIV_TRY(answer.Wait(json));
  KIV_TRACE_INFO(logger_, product, json);

  KivBasResult result = BAS_OK;
  KivSetupRestartMode restart = KivSetupRestartMode::kNone;
  bool canceled = false;
  if (Failed(SetupJsonReadExecFinished(json, result, restart, canceled))) return BAS_E_INVALID_DATA;
  if (restart > variables().GetRestartMode())
    KIV_TRACE_IF_FAILED(logger_, kError, variables().SetUInt(svSystemRestartMode, static_cast<uint32_t>(restart)));
  return result;
}
