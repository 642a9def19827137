#include "bootstrap/engine_session.h"

#include "api/names.h"
#include "base/sync/timeout.h"
#include "log/trace_failure.h"
#include "modules/class_ids.h"

KivBasResult KivSetupEngineSession::Load(KivBasStringView folder) {
  // An empty folder would mean wherever Windows looks for libraries.
  if (folder.IsEmpty()) return BAS_E_PATH_NOT_FOUND;
  KIV_TRY(KivBasCreateModuleService(modules_));
  KIV_TRY(modules_->CreateObjectFromModule({.module_name = kEngineModuleName, .class_id = kEngineClassId}, folder,
                                           engine_));
  return page_engine_.Create(engine_);
}

KivBasResult KivSetupEngineSession::Prepare(KivBasStringView command_line, KivSetupPrepareAnswer& answer) {
  KIV_TRY(wake_event_.Create(KivBasEventReset::kAuto));
  KIV_TRY(engine_->Subscribe(*this, subscription_));
  KivBasString data, body;
  KIV_TRY(SetupJsonWriteCommandLine(command_line, data));
  KIV_TRY(RunAndWait(kCommandPrepare, data, kEventPrepareFinished, body));
  KIV_TRY_TRACED(logger_, SetupJsonReadPrepareFinished(body, answer), body);
  KIV_TRACE_IF_FAILED(logger_, kError, answer.result);
  return BAS_OK;
}

KivBasResult KivSetupEngineSession::Finalize() {
  KivBasString body;
  return RunAndWait(kCommandFinalize, {}, kEventFinalizeFinished, body);
}

KivBasResult KivSetupEngineSession::RunAndWait(KivBasStringView command, KivBasStringView data, KivBasStringView event,
                                               KivBasString& body) {
  KivBasCsGuard guard(lock_);
  awaited_event_ = event;
  guard.Leave();

  KIV_TRY_TRACED(logger_, engine_->RunCommand(command, data, {}), command);
  KIV_TRY_TRACED(logger_, wake_event_.Wait(kInfinite), event);

  KIV_TRY(guard.Enter(lock_));
  body.Swap(event_data_);
  return BAS_OK;
}

KivBasResult KivSetupEngineSession::run_result() const {
  KivBasCsGuard guard(lock_);
  const KivBasResult refusal = page_engine_->refusal();
  return Failed(refusal) ? refusal : run_result_;
}

// The page may run the same commands again, so only the first event of the awaited name counts. The run's end is kept
// whoever waits for it, so that the exit code of a run through the page says how it went.
KivBasResult KivSetupEngineSession::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  KivBasCsGuard guard(lock_);
  if (SetupIsEngineEvent(source, name, kEventExecFinished)) {
    KivSetupRestartMode restart{};
    bool canceled = false;
    KIV_TRACE_IF_FAILED(logger_, kError, SetupJsonReadExecFinished(json, run_result_, restart, canceled));
    page_engine_->ForgetRefusal();
  }
  if (awaited_event_.IsEmpty() || !SetupIsEngineEvent(source, name, awaited_event_)) return BAS_OK;
  awaited_event_ = {};
  KIV_TRACE_DEBUG(logger_, source, name, json);
  KIV_TRACE_IF_FAILED(logger_, kError, event_data_.Assign(json));
  KIV_TRACE_IF_FAILED(logger_, kError, wake_event_.Set());
  return BAS_OK;
}
