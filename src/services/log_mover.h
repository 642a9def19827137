#pragma once

#include "base/text/string.h"
#include "log/trace.h"
#include "system/folders/all_profiles.h"

class KivCabinetWriter;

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
  // user or the user of its profile owns.
  KivBasResult Collect(uint32_t selection, KivBasStringView cabinet_path) const;

 private:
  KivBasResult AddSetupLogFolders(KivBasVector<KivBasProfileFolder>& folders) const;
  KivBasResult AddProductLogFolders(KivBasVector<KivBasProfileFolder>& folders) const;
  void AddFolder(KivBasStringView folder, KivCabinetWriter& writer) const;

  KivNamedLogger logger_;
};
