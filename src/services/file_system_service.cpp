#include "services/file_system_service.h"

#include "system/files/attributes.h"

KivBasResult KivBasFileSystemService::CreateDirectoryTree(KivBasStringView path, KivBasCreateParents parents,
                                                          KivBasSecurityDescriptor* security) {
  return KivBasCreateDirectoryTree(path, parents, security);
}

KivBasResult KivBasFileSystemService::DeleteFile(KivBasStringView path) { return KivBasDeleteFile(path); }

KivBasResult KivBasFileSystemService::DeleteDirectoryTree(KivBasStringView path, KivBasRecursive recursive) {
  return KivBasDeleteDirectoryTree(path, recursive);
}

KivBasResult KivBasFileSystemService::DeleteFilesByPattern(KivBasStringView directory, KivBasStringView pattern,
                                                           KivBasDeleteFlags flags, uint32_t& count) {
  return KivBasDeleteFilesByPattern(directory, pattern, flags, &count);
}

KivBasResult KivBasFileSystemService::CopyFile(KivBasStringView source, KivBasStringView target,
                                               KivBasIfExists if_exists) {
  if (!source.Data() || !target.Data()) return BAS_E_INVALIDARG;
  return KivBasCopyFile(source, target, if_exists);
}

KivBasResult KivBasFileSystemService::FileExists(KivBasStringView path) { return KivBasFileExists(path); }

KivBasResult KivBasFileSystemService::DirectoryExists(KivBasStringView path) { return KivBasDirectoryExists(path); }

KivBasResult KivBasCreateFileSystemService(KivBasRefPtr<KivBasFileSystemService>& service) { return service.Create(); }
