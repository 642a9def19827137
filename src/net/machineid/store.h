#pragma once

#include "base/text/string.h"
#include "log/trace.h"

inline constexpr KivBasResult MID_E_STORE_DAMAGED{0xE0019408};

// The hidden file that holds the machine id and its CRC-32, enciphered. It lies in "Common Files" of the common
// application data, where any user may have made the folder or the file first: a store is read only where no one but
// those trusted to change it (KivBasTrustedToChange) may change it or its folder, and written whole, by a process with
// administrator rights, into a folder that it made its own (KivBasProtectDataFolders). No file stays open between
// calls, and the name must outlive the object.
class KivFmwMachineIdStore {
 public:
  KivFmwMachineIdStore(KivBasStringView key_name, KivNamedLogger logger) : key_name_(key_name), logger_(logger) {}

  static KivBasResult GetStoreFolder(KivBasString& folder);
  KivBasResult EnsureStoreFolder(bool may_create) const;

  // MID_E_STORE_DAMAGED for a file that is short, changed or written under another key. One that another user may
  // change is traced as a warning and counts as missing: BAS_E_FILE_NOT_FOUND. A failure empties `id`.
  KivBasResult ReadStore(KivBasString& id) const;
  KivBasResult WriteStore(KivBasStringView id) const;

 private:
  KivBasResult GetPath(KivBasString& path) const;

  KivBasStringView key_name_;
  KivNamedLogger logger_;
};
