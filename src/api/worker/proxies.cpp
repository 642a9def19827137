#include "api/worker/proxies.h"

#include "base/outcomes.h"
#include "base/paths/path_parts.h"

namespace {

uint32_t NumberOf(HKEY root) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(root)); }

// What the engine answers itself comes back as it is, traced as no failure: whether that matters is for the caller to
// say. Any other failure is traced as one.
template <typename Request>
KivBasResult Answer(KivNamedLogger logger, KivBasResult result, KivBasStringView path) {
  if (SetupIsAnsweredByEngine<Request>(result)) {
    KIV_TRACE_INFO(logger, result, path);
    return result;
  }
  KIV_TRY_TRACED(logger, result, path);
  return BAS_OK;
}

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
  KIV_TRY_TRACED(logger_, KivBasForgiveNotThere(SendDelete(root, path, KivSetupRegistryItem::kKey)), path);
  return BAS_OK;
}

KivBasResult KivSetupWorkerRequestProxy::DeleteRegistryValue(HKEY root, KivBasStringView path) {
  return Answer<KivSetupDeleteFromRegistryRequest>(logger_, SendDelete(root, path, KivSetupRegistryItem::kValue), path);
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
  return Answer<decltype(request)>(logger_, route_.Send(logger_, request), source);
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
  // The caller knows whether a file in its way may be in use.
  return Answer<decltype(request)>(logger_, route_.Send(logger_, request), folder);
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
  return Answer<decltype(request)>(logger_, route_.Send(logger_, request), path);
}

KivBasResult KivSetupWorkerFileProxy::DeleteTree(KivBasStringView folder) {
  KIV_TRACE_DEBUG(logger_, folder);
  KivSetupDeleteTreeRequest request;
  KIV_TRY(request.folder.Assign(folder));
  // A caller may leave a tree in use for the restart, such as one that holds the bootstrap that waits for this run.
  return Answer<decltype(request)>(logger_, route_.Send(logger_, request), folder);
}

KivBasResult KivSetupWorkerFileProxy::DeleteTreeAtReboot(KivBasStringView folder) {
  KIV_TRACE_DEBUG(logger_, folder);
  KivSetupDeleteTreeAtRebootRequest request;
  KIV_TRY(request.folder.Assign(folder));
  return Answer<decltype(request)>(logger_, route_.Send(logger_, request), folder);
}
