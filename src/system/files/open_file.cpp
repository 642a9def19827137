#include "system/files/open_file.h"

#include "system/files/nt_path.h"

namespace {

NTSTATUS Open(HANDLE parent, const UNICODE_STRING& name, const KivBasOpenRequest& request, KivBasHandle& file,
              IO_STATUS_BLOCK& io_status) {
  const OBJECT_ATTRIBUTES attributes{
      .RootDirectory = parent, .ObjectName = &name, .SecurityDescriptor = request.security_descriptor};
  HANDLE handle = nullptr;
  const NTSTATUS status =
      ZwCreateFile(&handle, request.access, &attributes, &io_status, request.allocation_size, request.attributes,
                   request.share, request.disposition, request.options, nullptr, 0);
  if (NtSuccess(status)) file.Reset(handle);
  return status;
}

KivBasResult OpenPath(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file,
                      IO_STATUS_BLOCK* io_status) {
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  IO_STATUS_BLOCK unwanted{};
  return NtResult(Open(nullptr, *nt_path.Get(), request, file, io_status ? *io_status : unwanted));
}

}  // namespace

NTSTATUS KivBasOpenNtFile(HANDLE parent, const UNICODE_STRING& name, const KivBasOpenRequest& request,
                          KivBasHandle& file) {
  IO_STATUS_BLOCK io_status{};
  return Open(parent, name, request, file, io_status);
}

KivBasResult KivBasOpenFile(KivBasStringView path, const KivBasOpenRequest& request, KivBasHandle& file) {
  return OpenPath(path, request, file, nullptr);
}

KivBasResult KivBasOpenFile(KivBasStringView path, ACCESS_MASK access, ULONG share, ULONG options, KivBasHandle& file) {
  return KivBasOpenFile(path, {.access = access, .share = share, .options = options}, file);
}

KivBasResult KivBasCreateFile(KivBasStringView path, ACCESS_MASK access, ULONG share, const void* security_descriptor,
                              KivBasHandle& file, IO_STATUS_BLOCK* io_status) {
  const KivBasOpenRequest request{.access = access,
                                  .share = share,
                                  .disposition = FILE_OPEN_IF,
                                  .options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE,
                                  .attributes = FILE_ATTRIBUTE_NORMAL,
                                  .security_descriptor = security_descriptor};
  return OpenPath(path, request, file, io_status);
}
