#include "api/worker/proxies.h"

#include "base/paths/path_parts.h"

namespace {

uint32_t NumberOf(HKEY root) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(root)); }

}  // namespace

KivBasResult KivSetupWorkerRequestProxy::SetRegistryValue(HKEY root, KivBasStringView path, KivBasStringView value) {
  KIV_TRACE_DEBUG(logger_, NumberOf(root), path, value);
  KivSetupSetRegistryValueRequest request{.root = NumberOf(root)};
  KIV_TRY(request.value.Assign(value));
  KIV_TRY(request.path.Assign(path));
  KIV_TRY_TRACED(logger_, route_.Send(logger_, request), path);
  return BAS_OK;
}

KivBasResult KivSetupWorkerRequestProxy::DeleteRegistryKey(HKEY root, KivBasStringView path) {
  const KivBasResult result = SendDelete(root, path, KivSetupRegistryItem::kKey);
  if (result != BAS_E_FILE_NOT_FOUND) KIV_TRY_TRACED(logger_, result, path);
  return BAS_OK;
}

KivBasResult KivSetupWorkerRequestProxy::DeleteRegistryValue(HKEY root, KivBasStringView path) {
  const KivBasResult result = SendDelete(root, path, KivSetupRegistryItem::kValue);
  // Whether a missing value matters is for the caller to say.
  if (result == BAS_E_FILE_NOT_FOUND || result == BAS_E_KEY_NOT_FOUND) {
    KIV_TRACE_INFO(logger_, result, path);
    return result;
  }
  KIV_TRY_TRACED(logger_, result, path);
  return BAS_OK;
}

KivBasResult KivSetupWorkerRequestProxy::SendDelete(HKEY root, KivBasStringView path, KivSetupRegistryItem item) const {
  KIV_TRACE_DEBUG(logger_, NumberOf(root), path, static_cast<uint32_t>(item));
  KivSetupDeleteFromRegistryRequest request{.root = NumberOf(root), .item = item};
  KIV_TRY(request.path.Assign(path));
  return route_.Send(logger_, request);
}

KivBasResult KivSetupWorkerFileProxy::WriteTextFile(KivBasStringView path, KivBasStringView text, KivSetupFlush flush) {
  KIV_TRACE_DEBUG(logger_, path, text, static_cast<uint32_t>(flush));
  KivSetupWriteTextFileRequest request{.flush = flush};
  KIV_TRY(request.path.Assign(path));
  KIV_TRY(request.text.Assign(text));
  KIV_TRY_TRACED(logger_, route_.Send(logger_, request), path);
  return BAS_OK;
}

KivBasResult KivSetupWorkerFileProxy::CopyFile(KivBasStringView source, KivBasStringView folder, KivSetupCopyMode mode,
                                               KivSetupFlush flush) {
  KIV_TRACE_DEBUG(logger_, source, folder, static_cast<uint32_t>(mode), static_cast<uint32_t>(flush));
  if (KivBasPathParentViewOf(source) == folder) {
    KIV_TRACE_WARN(logger_, source, folder);
    return KIV_S_WORKER_ALREADY_THERE;
  }
  KivSetupCopyFileRequest request{.mode = mode, .flush = flush};
  KIV_TRY(request.source.Assign(source));
  KIV_TRY(request.folder.Assign(folder));
  return ForgiveMissing(route_.Send(logger_, request), source);
}

KivBasResult KivSetupWorkerFileProxy::CopyFiles(const KivBasStringVector& sources, KivBasStringView folder,
                                                KivSetupCopyMode mode, KivSetupFlush flush) {
  if (sources.IsEmpty()) return BAS_OK;
  KIV_TRACE_DEBUG(logger_, folder, sources.Size(), static_cast<uint32_t>(mode), static_cast<uint32_t>(flush));
  KivSetupCopyFilesRequest request{.mode = mode, .flush = flush};
  for (const KivBasString& source : sources) {
    if (KivBasPathParentViewOf(source) == folder) {
      KIV_TRACE_WARN(logger_, source, folder);
      continue;
    }
    KIV_TRY(request.sources.PushBack(source.View()));
  }
  if (request.sources.IsEmpty()) return BAS_OK;
  KIV_TRY(request.folder.Assign(folder));
  KIV_TRY_TRACED(logger_, route_.Send(logger_, request), folder);
  return BAS_OK;
}

KivBasResult KivSetupWorkerFileProxy::MoveFiles(const KivBasStringVector& sources, KivBasStringView folder) {
  if (sources.IsEmpty()) return BAS_OK;
  KIV_TRACE_DEBUG(logger_, folder, sources.Size());
  KivSetupMoveFilesRequest request;
  for (const KivBasString& source : sources) KIV_TRY(request.sources.PushBack(source.View()));
  KIV_TRY(request.folder.Assign(folder));
  const KivBasResult moved = route_.Send(logger_, request);
  // The caller knows whether a file in its way may be in use, and traces that.
  if (moved == BAS_E_SHARING_VIOLATION) {
    KIV_TRACE_INFO(logger_, moved, folder);
    return moved;
  }
  KIV_TRY_TRACED(logger_, moved, folder);
  return BAS_OK;
}

KivBasResult KivSetupWorkerFileProxy::Flush(const KivBasStringVector& folders, const KivBasStringVector& keys) {
  if (folders.IsEmpty() && keys.IsEmpty()) return BAS_OK;
  KivSetupFlushRequest request;
  for (const KivBasString& folder : folders) {
    KIV_TRACE_DEBUG(logger_, L"flush", folder);
    KIV_TRY(request.folders.PushBack(folder.View()));
  }
  for (const KivBasString& key : keys) {
    KIV_TRACE_DEBUG(logger_, L"flush", key);
    KIV_TRY(request.keys.PushBack(key.View()));
  }
  KIV_TRY_TRACED(logger_, route_.Send(logger_, request));
  return BAS_OK;
}

KivBasResult KivSetupWorkerFileProxy::DeleteFile(KivBasStringView path, KivSetupDeleteTime time) {
  KivSetupDeleteFileRequest request{.at_reboot = time == KivSetupDeleteTime::kAtReboot};
  KIV_TRACE_DEBUG(logger_, path, request.at_reboot);
  KIV_TRY(request.path.Assign(path));
  return ForgiveMissing(route_.Send(logger_, request), path);
}

KivBasResult KivSetupWorkerFileProxy::DeleteTree(KivBasStringView folder) {
  KIV_TRACE_DEBUG(logger_, folder);
  KivSetupDeleteTreeRequest request;
  KIV_TRY(request.folder.Assign(folder));
  const KivBasResult deleted = route_.Send(logger_, request);
  // A caller may leave a tree in use for the restart, such as one that holds the bootstrap that waits for this run.
  if (deleted == BAS_E_SHARING_VIOLATION) {
    KIV_TRACE_INFO(logger_, deleted, folder);
    return deleted;
  }
  return ForgiveMissing(deleted, folder);
}

KivBasResult KivSetupWorkerFileProxy::DeleteTreeAtReboot(KivBasStringView folder) {
  KIV_TRACE_DEBUG(logger_, folder);
  KivSetupDeleteTreeAtRebootRequest request;
  KIV_TRY(request.folder.Assign(folder));
  return ForgiveMissing(route_.Send(logger_, request), folder);
}

// Whether a missing file matters is for the caller to say: one that needs it traces the failure.
KivBasResult KivSetupWorkerFileProxy::ForgiveMissing(KivBasResult result, KivBasStringView path) const {
  if (result == BAS_E_FILE_NOT_FOUND || result == BAS_E_PATH_NOT_FOUND) {
    KIV_TRACE_INFO(logger_, path);
    return KIV_S_WORKER_NO_SUCH_FILE;
  }
  KIV_TRY_TRACED(logger_, result, path);
  return BAS_OK;
}
