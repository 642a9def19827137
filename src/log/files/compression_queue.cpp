/*
 * Asks the file system to compress files and keeps each unfinished request alive until its event
 * is signaled. CompressRotatedFiles drops finished requests, then walks the folder and passes each
 * eligible file to Start, which leaves a request in pending_ only while the system still works on
 * it. Poll removes the completed ones, and lock_ guards the list.
 */
#include "log/files/compression_queue.h"

#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "log/files/links.h"
#include "log/files/lock_file.h"
#include "system/files/directory_enumerator.h"

#include <winioctl.h>

KivBasResult LogStartCompression(KivBasStringView path, KivLogCompression& request, bool& pending) {
  pending = false;
  KivBasHandle file;
  KIV_TRY(
      LogOpenUnlessLinked(path, {.access = FILE_READ_DATA | FILE_WRITE_DATA, .share = FILE_SHARE_READ_WRITE}, file));
  KIV_TRY(request.finished.Create(KivBasEventReset::kManual));

  static constexpr USHORT kFormat = COMPRESSION_FORMAT_DEFAULT;
  const NTSTATUS status =
      ZwFsControlFile(file.Get(), request.finished.GetOrInvalid(), nullptr, nullptr, &request.io_status,
                      FSCTL_SET_COMPRESSION, &kFormat, sizeof kFormat, nullptr, 0);
  // STATUS_PENDING is itself a success status, so the result alone would not tell the caller that
  // the system still uses the request.
  pending = status == STATUS_PENDING;
  return NtResult(status);
}

KivBasResult LogCompressionQueue::CompressRotatedFiles(KivBasStringView folder, KivBasStringView pattern) {
  KIV_TRY(PollLocked());
  return KivBasForEachDirectoryEntry(
      folder, pattern, KivBasEntryFilter::kFiles, [&](const KivBasDirectoryEntry& entry) {
        const bool is_lock_file =
            KivBasCompareTextNoCaseAscii(KivBasPathExtensionOf(entry.GetName()), kLogLockFileExtension) == 0;
        if (is_lock_file || entry.GetAttributes().Has(FILE_ATTRIBUTE_COMPRESSED)) return BAS_OK;
        KivBasString path;
        KIV_TRY(entry.GetFullPath(path));
        return Start(path);
      });
}

KivBasResult LogCompressionQueue::Start(KivBasStringView path) {
  KivBasOwnerPtr<KivLogCompression> request;
  KIV_TRY(request.Create());

  // The place in the list is made first, since a request that has started cannot be dropped.
  KivBasCsGuard guard(lock_);
  KIV_TRY(pending_.PushBack(std::move(request)));
  bool is_pending = false;
  (void)LogStartCompression(path, *pending_.Back(), is_pending);
  // A request that failed or finished at once needs no waiting. The lock has been held since the
  // push, so the last entry is still this one.
  if (!is_pending) pending_.PopBack();
  return BAS_OK;
}

// The timeout applies to each request in turn, not to the whole pass.
KivBasResult LogCompressionQueue::Poll(uint32_t timeout_ms) {
  KivBasCsGuard guard(lock_);
  for (size_t i = 0; i < pending_.Size();) {
    const KivBasResult result = pending_[i]->finished.Wait(timeout_ms);
    if (result == BAS_W_TIMEOUT) {
      ++i;
      continue;
    }
    if (result != BAS_E_INVALID_HANDLE) KIV_TRY(result);
    // The next request moves into this index, so i must not advance: with the first of three
    // erased, the second is now at 0.
    pending_.Erase(i);
  }
  return BAS_OK;
}
