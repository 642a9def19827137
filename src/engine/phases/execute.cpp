#include "engine/phases/execute.h"

#include "api/results.h"
#include "engine/phases/execution_calculator.h"
#include "engine/phases/performer.h"
#include "engine/products/product_manager.h"
#include "engine/statistics/statistics_reporter.h"

KivBasResult KivSetupExecute::Run(KivSetupPass pass) {
  KIV_TRACE_DEBUG(logger_, pass == KivSetupPass::kFirst);
  KivBasStringVector ordered;
  KivSetupMode mode = KivSetupMode::kNone;
  KIV_TRY_TRACED(logger_, KivSetupExecutionCalculator(context_).Calculate(ordered, mode));
  KIV_TRY_TRACED(logger_, variables().SetUInt(svSetupMode, static_cast<uint32_t>(mode)));
  if (KivSetupStatisticsReporter* statistics = context_.GetStatisticsReporter();
      statistics && pass == KivSetupPass::kFirst)
    KIV_TRACE_IF_FAILED(logger_, kError, statistics->SetSelection(ordered, mode));

  if (mode == KivSetupMode::kNone) {
    KIV_TRACE_ERROR(logger_, KIV_E_SETUP_NO_MODE);
    return KIV_E_SETUP_NO_MODE;
  }
  if (mode == KivSetupMode::kUpdate) KIV_TRY_TRACED(logger_, context_.GetProductManager()->UpdateSetup());
  if (mode == KivSetupMode::kInstall) {
    KIV_TRY_TRACED(logger_, context_.GetProductManager()->InstallSetup());
    if (IsCanceled()) return BAS_E_ABORTED;
  }

  const KivBasResult result = KivSetupPerformer(context_).Perform(ordered, mode, pass);
  KIV_TRACE(logger_, Failed(result) ? KivLogLevel::kError : KivLogLevel::kDebug, result);
  return result;
}
