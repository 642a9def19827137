#pragma once

#include "base/text/string.h"
#include "log/trace.h"

inline constexpr KivBasResult MID_E_STORE_DAMAGED{0xE0019408};

// The hidden file that holds the machine id and its CRC-32, enciphered. It lies in "Common Files" of the common
// application data. No file stays open between calls, and the name must outlive the object.
class KivFmwMachineIdStore {
 public:
  KivFmwMachineIdStore(KivBasStringView key_name, KivNamedLogger logger) : key_name_(key_name), logger_(logger) {}

  static KivBasResult GetStoreFolder(KivBasString& folder);
  KivBasResult EnsureStoreFolder(bool may_create) const;

  // MID_E_STORE_DAMAGED for a file that is short, changed or written under another key. A failure empties `id`.
  KivBasResult ReadStore(KivBasString& id) const;
  KivBasResult WriteStore(KivBasStringView id) const;

 private:
  KivBasResult GetPath(KivBasString& path) const;

  KivBasStringView key_name_;
  KivNamedLogger logger_;
};
