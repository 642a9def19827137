#include "engine/products/action_processor.h"

#include "api/events_hub.h"
#include "api/json/event_bodies.h"
#include "api/names.h"
#include "api/results.h"
#include "api/worker/command_line.h"
#include "api/worker/proxies.h"
#include "base/command_line_writer.h"
#include "base/json/variant.h"
#include "base/outcomes.h"
#include "engine/phases/cleanup.h"
#include "engine/phases/execute.h"
#include "engine/products/product_api_manager.h"
#include "engine/products/product_queries.h"
#include "engine/resource_holder.h"
#include "engine/restart_marker.h"
#include "engine/start_state.h"
#include "engine/statistics/statistics_reporter.h"
#include "engine/variables.h"
#include "engine/worker_process.h"
#include "ipc/comm/router.h"
#include "log/trace_failure.h"
#include "system/registry/key.h"

namespace {

constexpr KivBasStringView kRunOnceKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr KivBasStringView kRunOnceValue = L"KivSetup";
constexpr uint32_t kPassesForUnknownProducts = 11;

KivBasResult RegisterRunOnce(KivBasStringView arguments) {
  KivBasString command;
  KIV_TRY(SetupGetProgramPath(command));
  KIV_TRY(command.Concat(L'"', command, L"\" ", arguments));
  KivBasRegKey key(HKEY_CURRENT_USER);
  KIV_TRY(key.Create(kRunOnceKey));
  return key.WriteString(kRunOnceValue, command);
}

}  // namespace

KivBasResult KivSetupActionProcessor::Outcome::FinalCode() const {
  const bool failed = Failed(result);
  if (canceled) return failed ? KIV_E_SETUP_CANCELED : KIV_S_SETUP_CANCELED;
  if (restart == KivSetupRestartMode::kAtEnd) return failed ? KIV_E_SETUP_REBOOT_AT_END : KIV_S_SETUP_REBOOT_AT_END;
  if (restart == KivSetupRestartMode::kAtOnce) return failed ? KIV_E_SETUP_REBOOT_NEEDED : KIV_S_SETUP_REBOOT_NEEDED;
  return result;
}

KivBasResult KivSetupActionProcessor::Exec() {
  KIV_TRACE_IF_FAILED(logger_, kError, holder_.GetEventsHub()->Broadcast({}, kEventExecStarted, {}));
  const Outcome outcome = RunProducts();
  KIV_TRACE_INFO(logger_, outcome.result, outcome.restart, outcome.canceled);
  const KivBasResult told = BroadcastFinished(outcome);
  // The final code of a cancelled setup does not look at the restart mode.
  if (!outcome.canceled && !outcome.HasKnownRestart()) {
    KIV_TRACE_ERROR(logger_, L"unknown restart mode", static_cast<uint32_t>(outcome.restart));
  }
  if (KivSetupStatisticsReporter* statistics = holder_.GetStatisticsReporter()) {
    KIV_TRACE_IF_FAILED(logger_, kError, statistics->Report(outcome.FinalCode()));
  }
  return told;
}

KivSetupActionProcessor::Outcome KivSetupActionProcessor::RunProducts() {
  if (const KivBasResult started = StartWorker(); Failed(started)) return {.result = started};
  Outcome outcome{.result = KivSetupExecute(holder_).Run(KivSetupPass::kFirst)};
  outcome.canceled = holder_.GetVariables()->IsSet(svCanceled);
  if (outcome.canceled) KIV_TRACE_INFO(logger_, L"canceled");
  RunPasses();
  outcome.restart = holder_.GetVariables()->GetRestartMode();
  if (outcome.restart == KivSetupRestartMode::kAtOnce) KIV_TRACE_IF_FAILED(logger_, kError, RegisterResume());
  if (outcome.restart != KivSetupRestartMode::kNone) KIV_TRACE_IF_FAILED(logger_, kError, LeaveRestartMarker());
  return outcome;
}

KivBasResult KivSetupActionProcessor::StartWorker() {
  KIV_TRY_TRACED(logger_, worker_.StartOnPipe());
  return BAS_OK;
}

// Removing a product can leave another without a use, which the next pass removes.
void KivSetupActionProcessor::RunPasses() {
  for (uint32_t passes = GetMaxPasses(); holder_.GetVariables()->GetRestartMode() != KivSetupRestartMode::kAtOnce;
       --passes) {
    if (passes == 0) {
      KIV_TRACE_ERROR(logger_, L"the passes ran out");
      return;
    }
    KIV_TRACE_DEBUG(logger_, passes);
    const KivBasResult result = RunPass();
    KIV_TRACE_IF_FAILED(logger_, kError, result, passes);
    if (result != KIV_S_SETUP_ANOTHER_PASS) return;
    KIV_TRACE_IF_FAILED(logger_, kError, KivSetupExecute(holder_).Run(KivSetupPass::kLater));
  }
}

KivBasResult KivSetupActionProcessor::RunPass() {
  KIV_TRY(SetupSetAllProductModes(*holder_.GetProductApiManager(), KivSetupMode::kNone, logger_));
  return KivSetupCleanup(holder_).Run();
}

uint32_t KivSetupActionProcessor::GetMaxPasses() {
  KivBasStringVector products;
  if (const KivBasResult listed = holder_.GetProductApiManager()->GetProductNames(products); Failed(listed)) {
    KIV_TRACE_ERROR(logger_, listed);
    return kPassesForUnknownProducts;
  }
  return products.Size() + 1;
}

KivBasResult KivSetupActionProcessor::RegisterResume() {
  KivBasString command_line;
  KIV_TRY(holder_.GetVariables()->GetString(svCommandLine, command_line));
  return RegisterRunOnce(command_line);
}

KivBasResult KivSetupActionProcessor::LeaveRestartMarker() {
  KivBasString marker;
  KIV_TRY(SetupBuildBackupDataPath(*holder_.GetVariables(), marker));
  KivBasString text;
  KIV_TRY(SetupRestartMarkerText(text));
  KivSetupWorkerFileProxy files(logger_, holder_.GetMessageRouter());
  KIV_TRACE_IF_FAILED(logger_, kError, files.WriteTextFile(marker, text), marker);
  // A marker that could not be written leaves nothing for the restart to delete.
  return KivBasForgiveNotThere(files.DeleteFile(marker, KivSetupDeleteTime::kAtReboot));
}

KivBasResult KivSetupActionProcessor::BroadcastFinished(const Outcome& outcome) {
  KivBasVariant body;
  KIV_TRY(SetupJsonBuildExecFinished(outcome.result, outcome.restart, outcome.canceled, body));
  return holder_.GetEventsHub()->BroadcastBody({}, kEventExecFinished, body);
}
