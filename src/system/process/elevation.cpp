#include "system/process/elevation.h"

#include "base/native/windows.h"

#include <shellapi.h>

#include "base/native/os_info.h"
#include "base/sync/thread.h"
#include "system/identity/machine.h"
#include "system/process/current_user.h"
#include "system/process/launcher.h"

namespace {

constexpr WORD kElevationRequired = 740;  // The Win32 error, which this SDK does not name.

// The shell may set up COM and pump messages on the thread that calls it, so it gets one of its own.
class KivBasElevatedStart final : public KivBasSyncThread {
 public:
  explicit KivBasElevatedStart(SHELLEXECUTEINFOW& request) : request_(request) {}

  KivBasResult result() const { return result_; }

 private:
  uint32_t Run() override {
    if (!ShellExecuteExW(&request_)) result_ = GetLastError() == ERROR_CANCELLED ? KIV_E_CANCELLED : KivBasLastError();
    return 0;
  }

  SHELLEXECUTEINFOW& request_;
  KivBasResult result_ = BAS_OK;
};

class SystemSteps final : public KivBasElevationSteps {
 public:
  SystemSteps(const KivBasStartRequest& request, KivBasProcess& process) : request_(request), process_(process) {}

  KivBasResult ReadEnableLua(bool& enabled) override { return KivBasReadEnableLua(enabled); }
  KivBasResult IsAdministrator(bool& is_administrator) override { return KivBasIsUserInGroup(is_administrator); }
  KivBasResult StartPlain() override { return KivBasProcessLauncher::Start(request_, process_); }
  KivBasResult StartElevated() override {
    return KivBasStartElevated(request_.application, request_.command_line, request_.directory, process_);
  }

 private:
  const KivBasStartRequest request_;
  KivBasProcess& process_;
};

KivBasResult RunAs(const KivBasString& file, const KivBasString& parameters, const KivBasString& directory,
                   KivBasHandle& process) {
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  request.fMask = SEE_MASK_NOCLOSEPROCESS;
  request.lpVerb = L"runas";
  request.lpFile = file.CStr();
  request.lpParameters = parameters.CStr();
  request.lpDirectory = directory.IsEmpty() ? nullptr : directory.CStr();
  request.nShow = SW_SHOWNORMAL;
  KivBasElevatedStart start(request);
  KIV_TRY(start.Start());
  KIV_TRY(start.Wait());
  KIV_TRY(start.result());
  process.Reset(request.hProcess);
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasStartElevated(KivBasStringView file, KivBasStringView parameters, KivBasStringView directory,
                                 KivBasProcess& process) {
  bool uac_enabled = false;
  KIV_TRY(KivBasReadEnableLua(uac_enabled));
  if (KivBasIsWindowsVistaOrLater() && !uac_enabled) return KIV_E_ELEVATION_UNAVAILABLE;

  KivBasString file_text;
  KivBasString parameters_text;
  KivBasString directory_text;
  KIV_TRY(file_text.Assign(file));
  KIV_TRY(parameters_text.Assign(parameters));
  KIV_TRY(directory_text.Assign(directory));
  KivBasHandle started;
  KIV_TRY(RunAs(file_text, parameters_text, directory_text, started));
  // The program runs, whether or not we may learn its id.
  uint32_t process_id = 0;
  (void)KivBasQueryProcessId(started.Get(), process_id);
  process.Hold(std::move(started), process_id, process.thread_id());
  return BAS_OK;
}

KivBasResult KivBasStartWithElevationFallback(KivBasStringView application, KivBasStringView command_line,
                                              KivBasElevate elevate, KivBasStringView directory,
                                              KivBasProcess& process) {
  SystemSteps steps({.application = application, .command_line = command_line, .directory = directory}, process);
  return KivBasRunElevationFallback(BasOsInfo(), elevate, steps);
}

KivBasResult KivBasRunElevationFallback(const KivBasOsInfo& os, KivBasElevate elevate, KivBasElevationSteps& steps) {
  bool uac_enabled = true;
  if (KivBasIsWindowsVistaOrLater(os)) (void)steps.ReadEnableLua(uac_enabled);
  if (KivBasIsWindowsXP(os)) {
    bool is_administrator = false;
    KIV_TRY(steps.IsAdministrator(is_administrator));
    if (elevate == KivBasElevate::kIfNeeded && !is_administrator) return steps.StartElevated();
  }
  const KivBasResult result = steps.StartPlain();
  return LOWORD(ToUnsigned(result)) == kElevationRequired && uac_enabled ? steps.StartElevated() : result;
}
