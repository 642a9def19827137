#pragma once

#include "log/config/repository.h"

// One client's use of the module's repository, with the folders that its configurations are applied with. Any thread
// may call it.
class KivLogInstance {
 public:
  KivBasResult Initialize() { return KivLogRepository::AcquireShared(repository_); }

  // An empty base directory changes nothing. Only the first log folder counts, and is cleared of stale temporary files;
  // an empty one means the user's log folder.
  KivBasResult SetFolders(KivBasStringView base_directory, KivBasStringView log_folder);

  KivBasResult LoadConfigurationFile(KivBasStringView path);
  KivBasResult ApplyConfigurationText(KivBasStringView text);

  // SetFolders, where an empty base is the current directory, and LoadConfigurationFile unless the path is empty.
  KivBasResult InitializeFromFile(KivBasStringView base_directory, KivBasStringView log_folder, KivBasStringView path);

  KivLogRepository& repository() const { return *repository_; }

 private:
  KivBasResult EnsureFolders();

  KivLogRepository::SharedRef repository_;
  KivBasCriticalSection lock_;
  KivBasString base_directory_;
  KivBasString log_folder_;
};
