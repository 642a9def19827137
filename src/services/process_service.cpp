#include "services/process_service.h"

#include "system/process/launcher.h"

namespace {

KivBasResult FailureOrOk(KivBasResult result) { return Failed(result) ? result : BAS_OK; }

}  // namespace

KivBasResult KivBasProcessService::Open(uint32_t process_id) { return FailureOrOk(process_.Open(process_id)); }

KivBasResult KivBasProcessService::Start(KivBasStringView application, KivBasStringView command_line,
                                         KivBasStringView directory) {
  const KivBasStartRequest request{.application = application, .command_line = command_line, .directory = directory};
  return FailureOrOk(KivBasProcessLauncher::Start(request, process_));
}

KivBasResult KivBasProcessService::StartElevated(KivBasStringView file, KivBasStringView parameters,
                                                 KivBasStringView directory) {
  return FailureOrOk(KivBasStartElevated(file, parameters, directory, process_));
}

KivBasResult KivBasProcessService::StartWithElevationFallback(KivBasStringView application,
                                                              KivBasStringView command_line, KivBasElevate elevate,
                                                              KivBasStringView directory) {
  return FailureOrOk(KivBasStartWithElevationFallback(application, command_line, elevate, directory, process_));
}

KivBasResult KivBasProcessService::Wait(uint32_t timeout_ms) { return FailureOrOk(process_.Wait(timeout_ms)); }

KivBasResult KivBasProcessService::GetExitCode(uint32_t& exit_code) {
  return FailureOrOk(process_.GetExitCode(exit_code));
}

KivBasResult KivBasProcessService::IsRunning(bool& running) {
  running = false;
  return process_.IsEmpty() ? BAS_OK : process_.IsRunning(running);
}

KivBasResult KivBasCreateProcessService(KivBasRefPtr<KivBasProcessService>& service) { return service.Create(); }
