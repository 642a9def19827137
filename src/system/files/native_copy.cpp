#include "base/containers/vector.h"
#include "base/native/os_info.h"
#include "base/object/scope_guard.h"
#include "system/files/copy_move.h"
#include "system/files/nt_path.h"
#include "system/files/open_file.h"
#include "system/security/securable_object.h"

namespace {

constexpr size_t kBlockSize = 64 * 1024;

KivBasResult OpenSource(const KivBasUnicodeString& path, KivBasCopySecurity security, KivBasHandle& source) {
  KivBasOpenRequest request{.access = FILE_GENERIC_READ,
                            .options = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_ALERT};
  if (security == KivBasCopySecurity::kYes) request.access |= ACCESS_SYSTEM_SECURITY;
  NTSTATUS status = KivBasOpenNtFile(nullptr, *path.Get(), request, source);
  if (status == STATUS_PRIVILEGE_NOT_HELD) {
    request.access = FILE_GENERIC_READ;
    status = KivBasOpenNtFile(nullptr, *path.Get(), request, source);
  }
  return NtResult(status);
}

KivBasResult ReadSecurity(HANDLE source, KivBasByteVector& descriptor) {
  constexpr SECURITY_INFORMATION kUnprivileged =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  const SECURITY_INFORMATION everything =
      kUnprivileged | SACL_SECURITY_INFORMATION | (KivBasIsWindowsVistaOrLater() ? LABEL_SECURITY_INFORMATION : 0);
  const KivBasResult result = KivBasQueryObjectSecurity(source, everything, descriptor);
  return result == BAS_E_ACCESS_DENIED ? KivBasQueryObjectSecurity(source, kUnprivileged, descriptor) : result;
}

KivBasResult CreateTarget(const KivBasUnicodeString& path, KivBasIfExists if_exists, uint64_t size,
                          const void* descriptor, KivBasHandle& target) {
  const LARGE_INTEGER allocation{.QuadPart = static_cast<LONGLONG>(size)};
  KivBasOpenRequest request{
      .access = GENERIC_WRITE | SYNCHRONIZE | DELETE | FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
      .share = 0,
      .disposition = if_exists == KivBasIfExists::kFail ? ULONG{FILE_CREATE} : ULONG{FILE_SUPERSEDE},
      .options = FILE_SYNCHRONOUS_IO_ALERT | FILE_SEQUENTIAL_ONLY,
      .attributes = FILE_ATTRIBUTE_NORMAL,
      .security_descriptor = descriptor,
      .allocation_size = &allocation};
  NTSTATUS status = KivBasOpenNtFile(nullptr, *path.Get(), request, target);
  if (status == STATUS_ACCESS_DENIED || status == STATUS_INVALID_PARAMETER) {
    request.access &= ~DELETE;
    status = KivBasOpenNtFile(nullptr, *path.Get(), request, target);
  }
  return NtResult(status);
}

KivBasResult CopyData(HANDLE source, HANDLE target, uint64_t size) {
  KivBasByteVector block;
  KIV_TRY(block.Resize(kBlockSize));
  for (LARGE_INTEGER offset{}; static_cast<uint64_t>(offset.QuadPart) < size;) {
    IO_STATUS_BLOCK read{};
    IO_STATUS_BLOCK written{};
    KIV_TRY(NtResult(ZwReadFile(source, nullptr, nullptr, nullptr, &read, block.Data(), kBlockSize, &offset, nullptr)));
    if (read.Information == 0) return BAS_E_READ_FAULT;
    KIV_TRY(NtResult(
        ZwWriteFile(target, nullptr, nullptr, nullptr, &written, block.Data(), read.Information, &offset, nullptr)));
    if (written.Information != read.Information) return BAS_E_WRITE_FAULT;
    offset.QuadPart += read.Information;
  }
  return BAS_OK;
}

KivBasResult CopyTimesAndAttributes(HANDLE source, HANDLE target) {
  FILE_BASIC_INFORMATION information;
  KIV_TRY(NtResult(BasQueryFileInformation(source, FileBasicInformation, information)));
  information.CreationTime = 0;
  information.ChangeTime = 0;
  return NtResult(BasSetFileInformation(target, FileBasicInformation, information));
}

}  // namespace

KivBasResult KivBasCopyFileNative(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists,
                                  KivBasCopySecurity security) {
  KivBasUnicodeString source_path;
  KivBasUnicodeString target_path;
  KIV_TRY(BasDosPathToNtPath(source, source_path));
  KIV_TRY(BasDosPathToNtPath(target, target_path));

  KivBasHandle from;
  KIV_TRY(OpenSource(source_path, security, from));
  FILE_STANDARD_INFORMATION standard{};
  KIV_TRY(NtResult(BasQueryFileInformation(from.Get(), FileStandardInformation, standard)));
  KivBasByteVector descriptor;
  if (security == KivBasCopySecurity::kYes) KIV_TRY(ReadSecurity(from.Get(), descriptor));

  KivBasHandle to;
  KIV_TRY(CreateTarget(target_path, if_exists, standard.EndOfFile, descriptor.Data(), to));
  return KivBasCopyOpenFile(from.Get(), to.Get(), standard.EndOfFile);
}

KivBasResult KivBasCopyOpenFile(HANDLE source, HANDLE target, uint64_t size) {
  KivBasScopeGuard discard(
      [&] { return BasSetFileInformation(target, FileDispositionInformation, FILE_DISPOSITION_INFORMATION{TRUE}); });
  KIV_TRY(CopyData(source, target, size));
  KIV_TRY(CopyTimesAndAttributes(source, target));
  discard.Dismiss();
  return BAS_OK;
}
