#include "bootstrap/setup_process.h"

#include "api/names.h"
#include "api/options/command_line.h"
#include "api/replaced_folder.h"
#include "api/results.h"
#include "api/user_interface.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "base/sync/event.h"
#include "bootstrap/engine_session.h"
#include "crash/reporter.h"
#include "formats/trust/verified_file.h"
#include "log/trace_failure.h"
#include "modules/class_ids.h"
#include "settings.h"
#include "system/process/launcher.h"
#include "system/process/module_lookup.h"
#include "system/process/process.h"

namespace {

constexpr int kMostPasses = 10;

// What the library imports comes from its own folder, where its companions such as icudt.dll lie, or from the system
// folder; the program's folder is not searched.
constexpr DWORD kBrowserLibrarySearch = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

// It is never freed: the interface's import of that name must find this very file, and its threads outlive the page.
KivBasResult LoadBrowserLibrary(KivBasStringView folder) {
  if (folder.IsEmpty()) return BAS_E_PATH_NOT_FOUND;
  KivBasString path;
  KIV_TRY(KivBasPathCombine(folder, L"libcef.dll", path));
  KivFmwVerifiedFile library;
  KIV_TRY(library.Open(path));
  if (LoadLibraryExW(library.path().CStr(), nullptr, kBrowserLibrarySearch)) return BAS_OK;
  // Windows 7 without its update for these flags refuses them. There a plain load would look for the companions in the
  // program's folder first and never in the library's own; the altered search starts in the library's folder.
  if (GetLastError() != ERROR_INVALID_PARAMETER) return KivBasLastError();
  return LoadLibraryExW(library.path().CStr(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) ? BAS_OK : KivBasLastError();
}

KivBasResult LoadUi(KivBasModuleService& modules, KivBasStringView folder, KivBasRefPtr<KivSetupUserInterface>& ui) {
  if (folder.IsEmpty()) return BAS_E_PATH_NOT_FOUND;
  return modules.CreateObjectFromModule({.module_name = kUiModuleName, .class_id = kUiClassId}, folder, ui);
}

}  // namespace

KivBasResult KivSetupProcess::Run(KivBasStringView command_line) {
  KivSetupCommandLine options(logger_);
  KIV_TRY_TRACED(logger_, options.Parse(command_line));
  if (options.IsCrash()) return KivSetupCrashReporter(logger_).Run(kSettingCrashHost, kSettingCrashPort);

  // Set by a setup that an older one started and waits for, once this run has its result.
  KivBasEvent answered;
  KIV_TRACE_IF_FAILED(logger_, kWarn, KivBasTakeStartupEvent(answered));
  const KivBasResult result = RunSetup(options);
  // A newer setup that answered, or the page, has shown the failure itself.
  if (Failed(result) && !answered_by_newer_ && !shown_by_page_ && !options.HasPck() && !options.IsUpdate())
    message_.ShowError(result);
  if (!answered.IsEmpty()) KIV_TRACE_IF_FAILED(logger_, kError, answered.Set());
  return result;
}

KivBasResult KivSetupProcess::RunSetup(const KivSetupCommandLine& options) {
  KivBasString folder;
  if (options.HasApiDllDir()) {
    KIV_TRY(folder.Assign(options.GetApiDllDir()));
  } else {
    KivBasString program;
    KIV_TRY(KivBasGetCallerModulePath(program));
    KIV_TRY(SetupFindEngineFolder(program, folder));
  }

  for (int pass = 1; pass <= kMostPasses; ++pass) {
    KIV_TRACE_INFO(logger_, folder, pass);
    KivSetupPrepareAnswer answer;
    KIV_TRY(RunEngine(folder, options.GetText(), answer));
    // The engine is gone by now, so neither its successor nor another setup program meets its instance mutex.
    if (answer.action == SetupPrepareAction::kStartSetup)
      return RunSetupProgram(answer.setup_exe_path, answer.setup_exe_params);
    if (answer.action != SetupPrepareAction::kReloadEngine) return BAS_OK;
    folder = std::move(answer.api_dll_dir);
  }
  KIV_TRACE_WARN(logger_, KIV_E_SETUP_TOO_MANY_ROUNDS);
  return KIV_E_SETUP_TOO_MANY_ROUNDS;
}

// Does as much of the answer as needs this engine.
KivBasResult KivSetupProcess::RunEngine(KivBasStringView folder, KivBasStringView command_line,
                                        KivSetupPrepareAnswer& answer) {
  KivSetupEngineSession session(logger_);
  KIV_TRY(NoteLoad(session.Load(folder), folder));
  KIV_TRY(session.Prepare(command_line, answer));

  KivBasResult result = answer.result;
  switch (answer.action) {
    case SetupPrepareAction::kReloadEngine:
    case SetupPrepareAction::kStartSetup:
      return BAS_OK;
    case SetupPrepareAction::kShowFailedRequirement:
      KIV_TRY(message_.SetFailedRequirement(answer.init_result));
      return answer.init_result == KivSetupCheckResult::kAlreadyRunning ? KIV_E_SETUP_ALREADY_RUNNING
                                                                        : BAS_E_INVALID_DATA;
    case SetupPrepareAction::kShowError:
      KIV_TRY(message_.SetResult(result));
      break;
    case SetupPrepareAction::kRunUi:
      result = RunUi(session);
      break;
  }
  KIV_TRY(session.Finalize());
  // A window closed while its run goes on leaves the run's end to the finalize, which waits for it: only then is the
  // run's result known.
  if (answer.action == SetupPrepareAction::kRunUi && Succeeded(result)) {
    result = session.run_result();
    shown_by_page_ = true;
    KIV_TRACE_IF_FAILED(logger_, kError, result);
  }
  return result;
}

KivBasResult KivSetupProcess::RunUi(KivSetupEngineSession& session) {
  KivBasString json, ui_folder, browser_folder;
  KIV_TRACE_IF_FAILED(logger_, kError, session.engine().GetInfo(kInfoSetupUiFilesDirs, {}, json));
  KIV_TRACE_IF_FAILED(logger_, kError, SetupJsonReadUiFilesDirs(json, ui_folder, browser_folder));

  KIV_TRY(NoteLoad(LoadBrowserLibrary(browser_folder), browser_folder));
  KivBasRefPtr<KivSetupUserInterface> ui;
  KIV_TRY(NoteLoad(LoadUi(session.modules(), ui_folder, ui), ui_folder));
  KIV_TRY_TRACED(logger_, ui->Run(session.page_engine()));
  return BAS_OK;
}

KivBasResult KivSetupProcess::NoteLoad(KivBasResult loaded, KivBasStringView folder) {
  if (Succeeded(loaded)) return BAS_OK;
  KIV_TRACE_ERROR(logger_, loaded, folder);
  KIV_TRY(message_.SetLoadFailure());
  return loaded;
}

// The newer setup does the work that this one was started for, so its exit code is this run's: whoever waits for
// "/update" learns how the update went.
KivBasResult KivSetupProcess::RunSetupProgram(KivBasStringView path, KivBasStringView parameters) {
  if (path.IsEmpty()) return BAS_OK;
  KIV_TRACE_INFO(logger_, path, parameters);
  KivFmwVerifiedFile program;
  KIV_TRY_TRACED(logger_, program.Open(path), path);
  KivBasEvent answered;
  KivBasProcess process;
  process.set_startup_event(&answered);
  KIV_TRY_TRACED(
      logger_,
      program.Start({.command_line = parameters, .directory = KivBasPathParentViewOf(program.path())}, process), path,
      parameters);
  // Its clean-up deletes the folder that holds it once it has ended.
  program.Close();

  KIV_TRY_TRACED(logger_, process.Wait(), path);
  uint32_t exit_code = 0;
  KIV_TRY_TRACED(logger_, process.GetExitCode(exit_code), path);
  const KivBasResult ended{exit_code};
  // One that was killed, whatever code its killer chose, or that crashed, has not answered, nor shown a failure; nor
  // has the crash report that may run after it.
  answered_by_newer_ = answered.Wait(0) == BAS_OK;
  const KivBasResult result = answered_by_newer_ || Failed(ended) ? ended : KIV_E_SETUP_NEWER_SETUP_LOST;
  KIV_TRACE(logger_, answered_by_newer_ ? KivLogLevel::kInfo : KivLogLevel::kError, path, ended, result);
  return result;
}
