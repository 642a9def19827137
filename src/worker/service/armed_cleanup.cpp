#include "worker/service/armed_cleanup.h"

#include "api/worker/command_line.h"
#include "base/command_line_writer.h"
#include "base/paths/path_parts.h"
#include "formats/trust/verified_file.h"
#include "log/trace_failure.h"
#include "system/process/launcher.h"
#include "system/process/module_lookup.h"

namespace {

// No folder's name holds a quote, the separator would split the folder in two, and no NUL can be written.
bool FitsCommandLine(KivBasStringView folder) {
  return !folder.Contains(L'"') && !folder.Contains(kWorkerFolderSeparator) && !folder.Contains(L'\0');
}

KivBasResult JoinFolders(const KivBasStringVector& folders, KivBasString& joined) {
  for (const KivBasString& folder : folders) {
    if (&folder != folders.begin()) KIV_TRY(joined.Append(kWorkerFolderSeparator));
    KIV_TRY(joined.Append(folder));
  }
  return BAS_OK;
}

}  // namespace

KivBasResult KivSetupArmedCleanup::Arm(KivSetupArmCleanupRequest request) {
  KIV_TRACE_INFO(logger_, request.program, request.process_id);
  for (const KivBasString& folder : request.folders) {
    if (!FitsCommandLine(folder)) return BAS_E_INVALIDARG;
  }
  program_ = std::move(request.program);
  process_id_ = request.process_id;
  folders_ = std::move(request.folders);
  return BAS_OK;
}

void KivSetupArmedCleanup::Arm(const KivSetupArmRestartRequest& request) {
  process_id_ = request.process_id;
  close_applications_ = request.close_applications;
  restart_timeout_ms_ = request.timeout_ms;
  restart_ = true;
}

KivBasResult KivSetupArmedCleanup::Start() const {
  KIV_TRACE_INFO(logger_, process_id_);
  if (process_id_ == 0) return BAS_OK;

  KivBasString options;
  KIV_TRY(BuildOptions(options));
  if (!program_.IsEmpty()) return StartProgram(program_, options);
  KivBasString own_path;
  KIV_TRY_TRACED(logger_, KivBasGetCallerModulePath(own_path));
  return StartProgram(own_path, options);
}

KivBasResult KivSetupArmedCleanup::BuildOptions(KivBasString& options) const {
  KIV_TRY(options.Format(L" /%s=%d", kWorkerProcessIdOption, process_id_));
  if (!folders_.IsEmpty()) {
    KivBasString joined;
    KIV_TRY(JoinFolders(folders_, joined));
    KIV_TRY(KivBasAppendOption(kWorkerFoldersOption, joined, options));
  }
  if (!restart_) return BAS_OK;
  KIV_TRY(options.AppendFormat(L" /%s /%s=%d", kWorkerRestartOption, kWorkerTimeoutOption, restart_timeout_ms_));
  return close_applications_ ? options.AppendFormat(L" /%s", kWorkerCloseApplicationsOption) : BAS_OK;
}

// The file may lie where the user can write and will have our rights, so it is held until the process runs. It runs
// in its own folder, which it does not delete: Windows deletes no folder that is a process's current one, and ours may
// well lie in the setup's temporary folder.
KivBasResult KivSetupArmedCleanup::StartProgram(KivBasStringView path, KivBasStringView options) const {
  KivFmwVerifiedFile program;
  KIV_TRY_TRACED(logger_, program.Open(path), path);
  KivBasProcess process;
  KIV_TRY_TRACED(logger_,
                 program.Start({.command_line = options, .directory = KivBasPathParentViewOf(program.path())}, process),
                 path, options);
  KIV_TRACE_INFO(logger_, path, options);
  return BAS_OK;
}
