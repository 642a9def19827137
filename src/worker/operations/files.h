#pragma once

#include "api/worker/requests.h"
#include "system/files/checked_folder.h"
#include "worker/operations/file_mover.h"
#include "worker/operations/open_folders.h"

// The worker's file operations. It keeps the logger of whoever made it, and the folders that its copies went into
// lately (see KivSetupOpenFolders).
class KivSetupFileOperations {
 public:
  explicit KivSetupFileOperations(KivNamedLogger logger) : logger_(logger), mover_(logger) {}

  // Both create the folders that are missing, and replace a file whole or not at all. Below the install base folder
  // that the setup recorded, a link on the way gives BAS_E_NOT_SUPPORTED. An unknown mode gives BAS_E_INVALID_DATA.
  // Where the folder lies below <common application data>\Kiv, the folders on its way are made the worker's own first.
  KivBasResult CopyFileToDirectory(KivBasStringView file, KivBasStringView folder, KivSetupCopyMode mode);
  // The same for each file in order, into a folder opened once. The first failure ends it, traced with its file.
  KivBasResult CopyFilesToDirectory(const KivBasStringVector& files, KivBasStringView folder, KivSetupCopyMode mode);
  static KivBasResult WriteTextFile(KivBasStringView path, KivBasStringView content);

  // Lets go of the folders that the copies keep open. Before anything is deleted, moved or cleaned up.
  void ReleaseFolders() { folders_.Clear(); }

  // What is missing counts as deleted. The tree goes with its read-only files, and a link without its target. The
  // folder that holds either is reached as a copy reaches its folder: a link on the way gives BAS_E_NOT_SUPPORTED.
  static KivBasResult DeleteFile(KivBasStringView path);
  static KivBasResult DeleteDirectoryTree(KivBasStringView folder);

 private:
  KivBasResult CopyInto(KivBasStringView file, const KivBasCheckedFolder& target, KivSetupCopyMode mode) const;
  KivBasResult ReplaceFileInUse(KivBasStringView file, const KivBasCheckedFolder& folder, KivBasStringView name) const;
  KivBasResult RenameToOld(const KivBasCheckedFolder& folder, KivBasStringView name, KivBasString& side_name) const;
  KivBasResult ScheduleDelete(const KivBasCheckedFolder& folder, KivBasStringView name) const;

  KivNamedLogger logger_;
  KivSetupFileMover mover_;
  KivSetupOpenFolders folders_;
};
