#include "engine/worker_process.h"

#include "api/worker/command_line.h"
#include "api/worker/requests.h"
#include "base/command_line_writer.h"
#include "base/paths/path_combine.h"
#include "engine/start_state.h"
#include "formats/trust/verified_file.h"
#include "log/trace_failure.h"

namespace {

constexpr uint32_t kPollMs = 1000;
constexpr uint32_t kConnectionLimitMs = 30'000;

}  // namespace

KivBasResult KivSetupWorkerProcess::Initialize(KivSetupVariables* variables, KivFmwMessageRouter* router) {
  if (process_) return BAS_OK;
  if (!variables || !router) return BAS_E_INVALIDARG;
  KivBasRefPtr<KivBasProcessService> process;
  KIV_TRY_TRACED(logger_, CreateProcessObject(process));
  variables_ = KivBasShare(variables);
  router_ = KivBasShare(router);
  process_ = std::move(process);
  return BAS_OK;
}

KivBasResult KivSetupWorkerProcess::Start(KivBasStringView arguments) {
  if (!process_) return BAS_E_NOT_INITIALIZED;
  bool running = false;
  KIV_TRY(process_->IsRunning(running));
  if (running) return BAS_OK;

  KIV_TRY(Launch(arguments));
  KIV_TRY_TRACED(logger_, WaitForConnection());
  KIV_TRACE_DEBUG(logger_, process_->GetProcess().process_id());
  return BAS_OK;
}

KivBasResult KivSetupWorkerProcess::StartOnPipe() {
  if (!process_) return BAS_E_NOT_INITIALIZED;
  KivBasString pipe;
  KIV_TRY(router_->GetName(pipe));
  KivBasString crash_folder;
  KIV_TRY(SetupGetProgramFolder(crash_folder));
  KivBasString arguments;
  KIV_TRY(KivBasAppendOption(kWorkerPipeOption, pipe, arguments));
  KIV_TRY(KivBasAppendOption(kWorkerCrashDirOption, crash_folder, arguments));
  return Start(arguments);
}

KivBasResult KivSetupWorkerProcess::Stop(uint32_t timeout_ms) {
  if (!process_) return BAS_E_NOT_INITIALIZED;
  bool running = false;
  KIV_TRY(process_->IsRunning(running));
  if (!running) return BAS_OK;

  KIV_TRACE_IF_FAILED(logger_, kWarn,
                      router_->Send(KivFmwSendKind::kMessage, kWorkerEndpoint, kEngineEndpoint, kWorkerFinishCode, {},
                                    nullptr, nullptr, timeout_ms));
  KIV_TRACE_IF_FAILED(logger_, kError, process_->Wait(timeout_ms), timeout_ms);
  return BAS_OK;
}

KivBasResult KivSetupWorkerProcess::CreateProcessObject(KivBasRefPtr<KivBasProcessService>& process) {
  return KivBasCreateProcessService(process);
}

// The file may lie where the user can write and is about to run elevated, so it is held until the process runs.
KivBasResult KivSetupWorkerProcess::Launch(KivBasStringView arguments) {
  KivBasString path;
  KIV_TRY_TRACED(logger_, variables_->GetString(svSetupWrkDir, path));
  KIV_TRY_TRACED(logger_, KivBasPathCombine(path, kWorkerFileName, path));
  KIV_TRACE_DEBUG(logger_, path, arguments);

  KivFmwVerifiedFile program;
  KIV_TRY_TRACED(logger_, program.Open(path), path);
  KIV_TRY_TRACED(logger_, router_->ExpectPeerLater());
  KIV_TRY_TRACED(logger_,
                 program.StartWithElevationFallback(arguments, KivBasElevate::kIfNeeded, {}, process_->GetProcess()),
                 program.path());
  KIV_TRY_TRACED(logger_, router_->ExpectPeer(process_->GetProcess().process_id()));
  return BAS_OK;
}

KivBasResult KivSetupWorkerProcess::WaitForConnection() {
  for (uint32_t elapsed_ms = 0;; elapsed_ms += kPollMs) {
    const KivBasResult result = router_->WaitForConnection(kPollMs);
    bool running = false;
    KIV_TRACE_IF_FAILED(logger_, kError, process_->IsRunning(running));
    if (Succeeded(result) || !running || elapsed_ms >= kConnectionLimitMs) return result;
  }
}
