#include "system/files/copy_move.h"

#include "base/containers/vector.h"
#include "base/native/kernel32_imports.h"
#include "base/text/string.h"
#include "system/files/delete.h"
#include "system/files/links.h"
#include "system/files/nt_path.h"
#include "system/security/security_descriptor.h"

namespace {

// The \\?\ form, in which kernel32 takes a path of any length.
KivBasResult ToWin32Path(KivBasStringView path, KivBasString& win32_path) {
  KivBasUnicodeString nt_path;
  KIV_TRY(BasDosPathToNtPath(path, nt_path));
  constexpr KivBasStringView kDosDevices = L"\\??\\";
  const KivBasStringView name = nt_path.View();
  return name.StartsWith(kDosDevices) ? win32_path.Concat(L"\\\\?\\", name.Mid(kDosDevices.Length()))
                                      : win32_path.Concat(L"\\\\?\\GLOBALROOT", name);
}

KivBasResult CopySecurity(KivBasStringView source, KivBasStringView target) {
  const auto original = KivBasSecurableObject::File(source);
  KivBasSecurityDescriptor security;
  if (Failed(security.LoadFromObject(original, DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION)))
    KIV_TRY(security.LoadFromObject(original, DACL_SECURITY_INFORMATION));
  return security.ApplyToObject(KivBasSecurableObject::File(target));
}

KivBasResult MakeRenameRecord(HANDLE folder, KivBasStringView name, KivBasIfExists if_exists, KivBasByteVector& block) {
  const size_t name_size = name.Length() * sizeof(wchar_t);
  KIV_TRY(block.Resize(sizeof(FILE_RENAME_INFORMATION) + name_size));

  auto* const rename = new (block.Data()) FILE_RENAME_INFORMATION{};
  rename->ReplaceIfExists = if_exists == KivBasIfExists::kReplace;
  rename->RootDirectory = folder;
  rename->FileNameLength = name_size;
  KivBasCopyElements(rename->FileName, name.Data(), name.Length());
  return BAS_OK;
}

NTSTATUS Rename(HANDLE file, HANDLE folder, KivBasStringView name, KivBasIfExists if_exists) {
  KivBasByteVector record;
  if (Failed(MakeRenameRecord(folder, name, if_exists, record))) return STATUS_NO_MEMORY;
  IO_STATUS_BLOCK io_status{};
  return ZwSetInformationFile(file, &io_status, record.Data(), record.Size(), FileRenameInformation);
}

}  // namespace

KivBasResult KivBasCopyFile(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists,
                            KivBasCopySecurity security) {
  const auto copy_file = BasKernel32().CopyFileW;
  if (!copy_file) return KivBasCopyFileNative(source, target, if_exists, security);

  KivBasString from;
  KivBasString to;
  KIV_TRY(ToWin32Path(source, from));
  KIV_TRY(ToWin32Path(target, to));
  if (!copy_file(from.CStr(), to.CStr(), if_exists == KivBasIfExists::kFail)) return KivBasLastError();
  if (security == KivBasCopySecurity::kYes && Failed(CopySecurity(source, target))) return BAS_S_SECURITY_NOT_COPIED;
  return BAS_OK;
}

KivBasResult KivBasRenameOpenFile(HANDLE file, HANDLE folder, KivBasStringView name, KivBasIfExists if_exists) {
  return NtResult(Rename(file, folder, name, if_exists));
}

KivBasResult KivBasMoveFile(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists) {
  KivBasUnicodeString from;
  KivBasUnicodeString to;
  KIV_TRY(BasDosPathToNtPath(source, from));
  KIV_TRY(BasDosPathToNtPath(target, to));

  KivBasOpenRequest request{.access = DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                            .options = FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT};
  if (if_exists == KivBasIfExists::kReplace) request.options |= FILE_WRITE_THROUGH;
  KivBasHandle file;
  KIV_TRY(NtResult(KivBasOpenWithoutFollowing({.name = *from.Get()}, request, file)));

  const NTSTATUS status = Rename(file.Get(), nullptr, to.View(), if_exists);
  if (status != STATUS_NOT_SAME_DEVICE) return NtResult(status);

  // Copying a link would copy its target, which the caller never named.
  bool is_link = false;
  KIV_TRY(NtResult(KivBasQueryIsLink(file.Get(), is_link)));
  if (is_link) return NtResult(status);

  file.Reset();
  KIV_TRY(KivBasCopyFile(source, target, if_exists, KivBasCopySecurity::kYes));
  return KivBasDeleteFile(source);
}
