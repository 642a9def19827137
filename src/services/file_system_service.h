#pragma once

#include "base/object/ref_ptr.h"
#include "system/files/copy_move.h"
#include "system/files/delete.h"
#include "system/files/directories.h"

// The file functions of the same names, behind operations that a test can replace. Any thread may call it.
class KivBasFileSystemService : public KivBasRefObject {
 public:
  virtual KivBasResult CreateDirectoryTree(KivBasStringView path, KivBasCreateParents parents,
                                           KivBasSecurityDescriptor* security);
  // Neither of these two deletes a read-only file.
  virtual KivBasResult DeleteFile(KivBasStringView path);
  virtual KivBasResult DeleteDirectoryTree(KivBasStringView path, KivBasRecursive recursive);
  virtual KivBasResult DeleteFilesByPattern(KivBasStringView directory, KivBasStringView pattern,
                                            KivBasDeleteFlags flags, uint32_t& count);
  // Never copies the source's security.
  virtual KivBasResult CopyFile(KivBasStringView source, KivBasStringView target, KivBasIfExists if_exists);
  virtual KivBasResult FileExists(KivBasStringView path);
  virtual KivBasResult DirectoryExists(KivBasStringView path);
};

KivBasResult KivBasCreateFileSystemService(KivBasRefPtr<KivBasFileSystemService>& service);
