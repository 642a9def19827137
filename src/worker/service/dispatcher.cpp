#include "worker/service/dispatcher.h"

#include <initializer_list>

#include "api/post_install/organizer.h"
#include "base/failure_origin.h"
#include "base/outcomes.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_parts.h"
#include "log/trace_failure.h"
#include "services/log_mover.h"
#include "system/registry/root_cache.h"
#include "worker/operations/data_folders.h"
#include "worker/operations/registry.h"

namespace {

// Any other number would be taken for a key that the worker happens to hold open.
KivBasResult RootOf(uint32_t number, HKEY& root) {
  root = reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(number)));
  return KivBasRegRootCache::IsPredefined(root) ? BAS_OK : BAS_E_INVALID_DATA;
}

// A path that is not whole would name a place that depends on the worker's current folder, or climb out of the folder
// that it names: it is refused before anything is done.
KivBasResult RequireWholePaths(std::initializer_list<KivBasStringView> paths) {
  for (const KivBasStringView path : paths) {
    if (!KivBasIsWholePath(path)) return BAS_E_INVALIDARG;
  }
  return BAS_OK;
}

}  // namespace

struct KivSetupWorkerDispatcher::Entry {
  template <typename Request>
  static constexpr Entry Of() {
    return {Request::kCode, &KivSetupWorkerDispatcher::ReadAndRun<Request>, &SetupIsAnsweredByEngine<Request>};
  }

  uint32_t code;
  KivBasResult (KivSetupWorkerDispatcher::*serve)(KivBasByteView payload);
  // Where the engine needs what is not there, or not in use, it traces the failure itself.
  bool (*is_answered_by_engine)(KivBasResult outcome);
};

template <typename Request>
KivBasResult KivSetupWorkerDispatcher::ReadAndRun(KivBasByteView payload) {
  Request request;
  KIV_TRY(KivSetupReadPayload(payload, request));
  return Run(std::move(request));
}

KivBasResult KivSetupWorkerDispatcher::Dispatch(uint32_t code, KivBasByteView payload, KivBasResult& outcome) {
  static constexpr Entry kRequests[] = {
      Entry::Of<KivSetupSetRegistryValueRequest>(),   Entry::Of<KivSetupDeleteFromRegistryRequest>(),
      Entry::Of<KivSetupCopyFileRequest>(),           Entry::Of<KivSetupDeleteFileRequest>(),
      Entry::Of<KivSetupDeleteTreeAtRebootRequest>(), Entry::Of<KivSetupDeleteTreeRequest>(),
      Entry::Of<KivSetupWriteTextFileRequest>(),      Entry::Of<KivSetupArmCleanupRequest>(),
      Entry::Of<KivSetupArmRestartRequest>(),         Entry::Of<KivSetupLogPackRequest>(),
      Entry::Of<KivSetupStorePostInstallRequest>(),   Entry::Of<KivSetupMoveFilesRequest>(),
      Entry::Of<KivSetupCopyFilesRequest>(),          Entry::Of<KivSetupFlushRequest>(),
  };
  for (const Entry& entry : kRequests) {
    if (entry.code != code) continue;
    outcome = (this->*entry.serve)(payload);
    if (entry.is_answered_by_engine(outcome)) {
      // The engine answers it, so no later failure here began with it.
      BasForgetFailure();
      KIV_TRACE_INFO(logger_, outcome, code);
    } else {
      KIV_TRACE_IF_FAILED(logger_, kError, outcome, code);
    }
    return BAS_OK;
  }
  KIV_TRACE_ERROR(logger_, code);
  return BAS_E_INVALID_DATA;
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupSetRegistryValueRequest& request) {
  HKEY root = nullptr;
  KIV_TRY(RootOf(request.root, root));
  return RegSetString(root, request.path, request.value);
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupDeleteFromRegistryRequest& request) {
  HKEY root = nullptr;
  KIV_TRY(RootOf(request.root, root));
  switch (request.item) {
    case KivSetupRegistryItem::kValue:
      return RegDeleteNamedValue(root, request.path);
    case KivSetupRegistryItem::kKey:
      return RegDeleteKeyTree(root, request.path);
  }
  return BAS_E_INVALID_DATA;
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupCopyFileRequest& request) {
  KIV_TRY(RequireWholePaths({request.source, request.folder}));
  return files_.CopyFileToDirectory(request.source, request.folder, request.mode, request.flush);
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupCopyFilesRequest& request) {
  KIV_TRY(RequireWholePaths({request.folder}));
  for (const KivBasString& source : request.sources) KIV_TRY(RequireWholePaths({source}));
  return files_.CopyFilesToDirectory(request.sources, request.folder, request.mode, request.flush);
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupMoveFilesRequest& request) {
  KIV_TRY(RequireWholePaths({request.folder}));
  for (const KivBasString& source : request.sources) KIV_TRY(RequireWholePaths({source}));
  files_.ReleaseFolders();
  return files_.MoveFilesToDirectory(request.sources, request.folder);
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupFlushRequest& request) {
  for (const KivBasString& folder : request.folders) KIV_TRY(RequireWholePaths({folder}));
  KIV_TRY(files_.FlushFolders(request.folders));
  for (const KivBasString& key : request.keys) KIV_TRY_TRACED(logger_, RegFlushKeyPath(HKEY_LOCAL_MACHINE, key), key);
  return BAS_OK;
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupDeleteFileRequest& request) {
  KIV_TRY(RequireWholePaths({request.path}));
  files_.ReleaseFolders();
  return request.at_reboot ? mover_.ScheduleFileDeleteByName(request.path)
                           : KivSetupFileOperations::DeleteFile(request.path);
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupDeleteTreeAtRebootRequest& request) {
  KIV_TRY(RequireWholePaths({request.folder}));
  files_.ReleaseFolders();
  return mover_.ScheduleTreeDelete(request.folder);
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupDeleteTreeRequest& request) {
  KIV_TRY(RequireWholePaths({request.folder}));
  files_.ReleaseFolders();
  return KivSetupFileOperations::DeleteDirectoryTree(request.folder);
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupWriteTextFileRequest& request) {
  KIV_TRY(RequireWholePaths({request.path}));
  KIV_TRY(KivSetupProtectDataFolders(logger_, KivBasPathParentViewOf(request.path)));
  return KivSetupFileOperations::WriteTextFile(request.path, request.text, request.flush);
}

KivBasResult KivSetupWorkerDispatcher::Run(KivSetupArmCleanupRequest request) {
  // Without a program the worker starts itself.
  if (!request.program.IsEmpty()) KIV_TRY(RequireWholePaths({request.program}));
  for (const KivBasString& folder : request.folders) KIV_TRY(RequireWholePaths({folder}));
  files_.ReleaseFolders();
  return cleanup_.Arm(std::move(request));
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupArmRestartRequest& request) {
  cleanup_.Arm(request);
  return BAS_OK;
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupLogPackRequest& request) {
  KIV_TRY(RequireWholePaths({request.cabinet}));
  files_.ReleaseFolders();
  return KivSetupLogMover(logger_).Collect(request.selection, request.cabinet);
}

KivBasResult KivSetupWorkerDispatcher::Run(const KivSetupStorePostInstallRequest& request) {
  return KivSetupPostInstallOrganizer().Save(request.steps, request.restart_mode == KivSetupRestartMode::kNone);
}
