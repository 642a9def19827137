#pragma once

#include "api/worker/requests.h"
#include "system/files/whole_file.h"
#include "worker/operations/file_mover.h"
#include "worker/operations/open_folders.h"

// The worker's file operations. It keeps the logger of whoever made it, the folders that its copies went into lately
// (see KivSetupOpenFolders) and the one that the last came from.
class KivSetupFileOperations {
 public:
  explicit KivSetupFileOperations(KivNamedLogger logger) : logger_(logger), mover_(logger) {}

  // Both create the folders that are missing, and replace a file whole or not at all. Below the install base folder
  // that the setup recorded, a link on the way gives BAS_E_NOT_SUPPORTED, and so does a folder on the way from the
  // drive's root that someone else may change (KivBasCheckedFolder::Open). An unknown mode gives BAS_E_INVALID_DATA.
  // Where the folder lies below <common application data>\Kiv, the folders on its way are made the worker's own first.
  // The source of a copy is reached in the same way (KivBasOpenForReadingWithoutLinks), and a file that is moved aside
  // is left for the restart only as KivSetupFileMover leaves one.
  // Both flush the new file as `flush` asks; an unknown value gives BAS_E_INVALID_DATA too.
  KivBasResult CopyFileToDirectory(KivBasStringView file, KivBasStringView folder, KivSetupCopyMode mode,
                                   KivSetupFlush flush = KivSetupFlush::kWhereItReplaces);
  // The same for each file in order, into a folder opened once. The first failure ends it, traced with its file.
  KivBasResult CopyFilesToDirectory(const KivBasStringVector& files, KivBasStringView folder, KivSetupCopyMode mode,
                                    KivSetupFlush flush = KivSetupFlush::kWhereItReplaces);
  static KivBasResult WriteTextFile(KivBasStringView path, KivBasStringView content,
                                    KivSetupFlush flush = KivSetupFlush::kWhereItReplaces);

  // Lets go of the folders that the copies keep open. Before anything is deleted, moved or cleaned up.
  void ReleaseFolders() {
    folders_.Clear();
    source_folder_ = {};
  }

  // Renames each file into the folder, in order, replacing a file of its name there, read-only or not, and passes over
  // one that is missing. The folder is made where it is missing once the folder of a file is found. Both folders are
  // reached as a copy reaches its folder, once for a run of files from one folder. The first failure ends it, traced
  // with its file; one whose target is in use, which is no failure of the worker's, gives BAS_E_SHARING_VIOLATION.
  // Only what the setup made moves (KivBasCheckedFolder::MoveInto): another user's file gives BAS_E_NOT_OWNER.
  KivBasResult MoveFilesToDirectory(const KivBasStringVector& files, KivBasStringView folder) const;

  // Flushes what was named in each folder (KivBasCheckedFolder::Flush). One that is missing is passed over.
  KivBasResult FlushFolders(const KivBasStringVector& folders) const;

  // What is missing counts as deleted. A read-only file goes too, and so does a tree with its read-only files, and a
  // link without its target. The folder that holds either is reached as a copy reaches its folder: a link on the way
  // gives BAS_E_NOT_SUPPORTED. Only what the setup made goes (KivBasRequireMadeBySetup): a file or folder of another
  // user's stays, with all it holds and the folders above it, and where it kept the file or the tree's top the answer
  // is BAS_E_NOT_OWNER.
  static KivBasResult DeleteFile(KivBasStringView path);
  static KivBasResult DeleteDirectoryTree(KivBasStringView folder);

 private:
  KivBasResult CopyInto(KivBasStringView file, const KivBasCheckedFolder& target, KivSetupCopyMode mode,
                        KivBasStandsIn stands_in);
  KivBasResult OpenSource(KivBasStringView file, KivBasStringView base, KivBasHandle& source, uint64_t& size);
  KivBasResult ReplaceFileInUse(HANDLE source, uint64_t size, const KivBasCheckedFolder& folder,
                                KivBasStringView name) const;
  KivBasResult RenameToOld(const KivBasCheckedFolder& folder, KivBasStringView name, KivBasString& side_name) const;
  KivBasResult ScheduleDelete(const KivBasCheckedFolder& folder, KivBasStringView name) const;

  KivNamedLogger logger_;
  KivSetupFileMover mover_;
  KivSetupOpenFolders folders_;
  // The folder of the last copy's source, but for one in the temporary folder.
  KivBasCheckedFolder source_folder_;
};
