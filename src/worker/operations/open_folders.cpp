#include "worker/operations/open_folders.h"

#include "base/text/text_compare.h"
#include "worker/operations/data_folders.h"

KivBasResult KivSetupOpenFolders::Open(KivNamedLogger logger, KivBasStringView folder, KivBasStringView base,
                                       const KivBasCheckedFolder*& opened) {
  opened = nullptr;
  for (const Entry& entry : entries_) {
    if (entry.checked.IsOpen() && KivBasEqualsNoCase(entry.folder, folder) && KivBasEqualsNoCase(entry.base, base)) {
      opened = &entry.checked;
      return BAS_OK;
    }
  }
  // The oldest one makes room.
  Entry& entry = entries_[next_];
  next_ = (next_ + 1) % kMost;
  entry.checked = {};
  bool made = false;
  KIV_TRY(KivSetupProtectDataFolders(logger, folder, &made));
  KIV_TRY(entry.folder.Assign(folder));
  KIV_TRY(entry.base.Assign(base));
  KIV_TRY(entry.checked.Open(folder, base));
  if (made) entry.checked.CountAsNew();
  opened = &entry.checked;
  return BAS_OK;
}

void KivSetupOpenFolders::Forget(const KivBasCheckedFolder& folder) {
  for (Entry& entry : entries_) {
    if (&entry.checked == &folder) entry.checked = {};
  }
}

void KivSetupOpenFolders::Clear() {
  for (Entry& entry : entries_) entry.checked = {};
}
