#pragma once

#include "api/worker/requests.h"
#include "system/files/copy_move.h"
#include "worker/operations/file_mover.h"

// The worker's file operations. It keeps nothing but the logger of whoever made it.
class KivSetupFileOperations {
 public:
  explicit KivSetupFileOperations(KivNamedLogger logger) : logger_(logger), mover_(logger) {}

  // Both create the folders that are missing. An unknown mode gives BAS_E_INVALID_DATA.
  KivBasResult CopyFileToDirectory(KivBasStringView file, KivBasStringView folder, KivSetupCopyMode mode) const;
  static KivBasResult WriteTextFile(KivBasStringView path, KivBasStringView content);

  // What is missing counts as deleted. The tree goes with its read-only files, and a link without its target.
  static KivBasResult DeleteFile(KivBasStringView path);
  static KivBasResult DeleteDirectoryTree(KivBasStringView folder);

 private:
  KivBasResult ReplaceFileInUse(KivBasStringView file, KivBasStringView target) const;
  KivBasResult RenameToOld(KivBasStringView path, KivBasString& side_name) const;

  KivNamedLogger logger_;
  KivSetupFileMover mover_;
};
