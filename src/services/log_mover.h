#pragma once

#include "base/native/handle.h"
#include "base/text/string.h"
#include "log/trace.h"
#include "system/files/directory_entry.h"
#include "system/folders/all_profiles.h"

class KivCabinetCreator;

// The bits of a selection of logs. All others are ignored.
inline constexpr uint32_t kSelectSetupLogs = 1;
inline constexpr uint32_t kSelectProductLogs = 2;

// Copies the logs of all users into one cabinet, as far as this process may read them. One thread uses it, and it
// traces to the logger of whoever made it.
class KivSetupLogMover {
 public:
  explicit KivSetupLogMover(KivNamedLogger logger) : logger_(logger) {}

  // A file's name in the cabinet is its full path without the colon. What cannot be read is traced and left out, and
  // so is a folder that is reached through a link or that someone else than the administrators, SYSTEM, the current
  // user or the user of its profile owns, a link or a file with a second name (a hard link) inside one, and a folder
  // deeper below a log folder than any of ours would be. Each folder is listed, and each file read, through the handle
  // that was checked, so nothing can be swapped in between.
  KivBasResult Collect(uint32_t selection, KivBasStringView cabinet_path) const;

 private:
  KivBasResult AddSetupLogFolders(KivBasVector<KivBasProfileFolder>& folders) const;
  KivBasResult AddProductLogFolders(KivBasVector<KivBasProfileFolder>& folders) const;
  // A failure is the cabinet's own; what cannot be listed or read is traced and left out. A log folder is at level
  // 0, the folders in it at level 1.
  KivBasResult AddFolder(KivBasHandle folder, KivBasStringView path, uint32_t level, KivCabinetCreator& cabinet) const;
  KivBasResult AddEntry(HANDLE folder, KivBasStringView folder_path, uint32_t folder_level,
                        const KivBasDirectoryRecord& entry, KivCabinetCreator& cabinet) const;

  KivNamedLogger logger_;
};
