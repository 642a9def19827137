#include "worker/cleanup/cleanup.h"

#include "api/worker/command_line.h"
#include "base/format/number_parser.h"
#include "base/outcomes.h"
#include "base/paths/path_parts.h"
#include "base/sync/timeout.h"
#include "base/text/text_compare.h"
#include "log/trace_failure.h"
#include "services/instance_mutex.h"
#include "system/process/module_lookup.h"
#include "system/process/process.h"
#include "worker/cleanup/restart.h"
#include "worker/operations/files.h"

KivBasResult KivSetupWorkerCleanup::Run(const KivBasOptionList& options) {
  KIV_TRACE_INFO(logger_);
  const KivBasOption* const process_id = options.Find(kWorkerProcessIdOption);
  if (!process_id) return BAS_E_INVALIDARG;
  // A process that cannot be opened has most likely ended already.
  KIV_TRACE_IF_FAILED(logger_, kWarn, WaitForProcess(process_id->value), process_id->value);

  if (const KivBasOption* const folders = options.Find(kWorkerFoldersOption)) {
    // The folders have fixed names, so a setup that has started since the wait ended would lose its own.
    KivBasInstanceMutex instance(logger_);
    KIV_TRY(instance.SetName(kSetupInstanceName));
    if (Claim(instance)) KIV_TRY_TRACED(logger_, DeleteDirectories(folders->value, instance));
  }
  KIV_TRACE_IF_FAILED(logger_, kError, RestartIfAsked(options));
  return BAS_OK;
}

KivBasResult KivSetupWorkerCleanup::Restart(bool close_applications, int32_t timeout_ms) {
  KIV_TRACE_INFO(logger_, close_applications, timeout_ms);
  const KivBasRestartFlags force = close_applications ? KivBasRestartFlags::kForce : KivBasRestartFlags::kNone;
  return KivBasRestartSystem(timeout_ms, KivBasRestartFlags::kReboot | force);
}

KivBasResult KivSetupWorkerCleanup::WaitForProcess(KivBasStringView id_text) const {
  uint32_t process_id = 0;
  const wchar_t* stop = nullptr;
  KIV_TRY_TRACED(logger_, KivBasParseUInt32(id_text, process_id, kAutomaticRadix, &stop));
  KIV_TRACE_INFO(logger_, process_id);
  KivBasProcess process;
  KIV_TRY(process.Open(process_id));
  return process.Wait(kInfinite);
}

bool KivSetupWorkerCleanup::Claim(KivBasInstanceMutex& instance) const {
  const KivBasResult claimed = instance.Acquire();
  KIV_TRACE_IF_FAILED(logger_, kWarn, claimed);
  return Succeeded(claimed);
}

KivBasResult KivSetupWorkerCleanup::DeleteDirectories(KivBasStringView joined_folders,
                                                      KivBasInstanceMutex& instance) const {
  KivBasStringVector folders;
  KIV_TRY(KivBasSplitText(joined_folders, kWorkerFolderSeparator, KivBasSplit::kDropEmpty, folders));
  for (const KivBasString& folder : folders) {
    if (!DeleteDirectory(folder, instance)) break;
  }
  return BAS_OK;
}

// The setup's other processes, or a scanner, may hold a file for a moment longer. A setup that starts meanwhile is not
// refused, and keeps what is left of this folder and the ones after it: the answer is false then. Only what is still in
// use waits for the restart: a link on the way, or a file that may not be deleted, would be there then too.
// The folder that this program runs from is set aside for the restart at once, once it is no longer the current one,
// which would keep it where it is.
bool KivSetupWorkerCleanup::DeleteDirectory(KivBasStringView folder, KivBasInstanceMutex& instance) const {
  if (IsOwnFolder(folder)) {
    KivBasString parent;
    const bool left = Succeeded(parent.Assign(KivBasPathParentViewOf(folder))) && SetCurrentDirectoryW(parent.CStr());
    KIV_TRACE_IF_FAILED(logger_, kWarn, left ? BAS_OK : KivBasLastError(), parent);
    KIV_TRACE_IF_FAILED(logger_, kWarn, KivSetupFileMover(logger_).ScheduleTreeDelete(folder), folder);
    return true;
  }
  const auto delete_tree = [&] {
    const KivBasResult result = KivSetupFileOperations::DeleteDirectoryTree(folder);
    KIV_TRACE_INFO(logger_, result, folder);
    return result;
  };
  // What another user made stays theirs, and waiting changes nothing of that.
  if (const KivBasResult deleted = delete_tree(); Succeeded(deleted) || deleted == BAS_E_NOT_OWNER) return true;
  instance.ReleaseMutex();
  BasSleep(retry_delay_ms_);
  if (!Claim(instance)) return false;
  if (KivBasIsInUse(delete_tree())) (void)KivSetupFileMover(logger_).ScheduleTreeDelete(folder);
  return true;
}

bool KivSetupWorkerCleanup::IsOwnFolder(KivBasStringView folder) const {
  KivBasString own;
  const KivBasResult found = KivBasGetCallerModuleDirectory(own);
  KIV_TRACE_IF_FAILED(logger_, kWarn, found);
  return Succeeded(found) && KivBasEqualsNoCase(own.View().TrimmedRight(L"\\"), folder.TrimmedRight(L"\\"));
}

KivBasResult KivSetupWorkerCleanup::RestartIfAsked(const KivBasOptionList& options) {
  const KivBasOption* const timeout = options.Find(kWorkerTimeoutOption);
  if (!options.Find(kWorkerRestartOption) || !timeout) return BAS_OK;
  // The parser would take no digits for "at once".
  if (timeout->value.IsEmpty()) return BAS_E_INVALIDARG;

  int32_t timeout_ms = 0;
  const wchar_t* stop = nullptr;
  KIV_TRY(KivBasParseInt32(timeout->value, timeout_ms, &stop));
  return Restart(options.Find(kWorkerCloseApplicationsOption) != nullptr, timeout_ms);
}
