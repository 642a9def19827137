#pragma once

#include <array>

#include "log/trace.h"
#include "system/files/checked_folder.h"

// The checked folders that the worker's copies went into lately, kept open so that a run of copies into one folder
// opens it, and makes the data folders on its way the worker's own, once. An open handle names the folder that was
// checked, wherever its path leads later. A folder that is held open cannot be removed, and one that was removed
// cannot be written into: they are let go before the worker deletes, moves or cleans up anything, when a copy into one
// fails, and at the end of the session, and the caller lets go of those that others may remove. One thread uses it at
// a time.
class KivSetupOpenFolders {
 public:
  // The folder as KivBasCheckedFolder::Open opens it with `base`, once KivSetupProtectDataFolders has made its data
  // folders the worker's own, tracing a refusal to `logger`. It stays valid until the next call.
  KivBasResult Open(KivNamedLogger logger, KivBasStringView folder, KivBasStringView base,
                    const KivBasCheckedFolder*& opened);

  void Forget(const KivBasCheckedFolder& folder);
  void Clear();

 private:
  struct Entry {
    KivBasString folder;
    KivBasString base;
    KivBasCheckedFolder checked;
  };

  // The staging, install and backup folders of a component, and a few more.
  static constexpr size_t kMost = 8;
  std::array<Entry, kMost> entries_;
  size_t next_ = 0;
};
