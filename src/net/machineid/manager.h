#pragma once

#include "base/text/string.h"
#include "log/trace.h"
#include "net/machineid/store.h"

class KivBasRegKey;

// kRead changes nothing on the machine. kCreate makes an id where there is none, and restores a missing copy.
enum class KivFmwMachineIdMode { kRead, kCreate };

// Finds the 32 hexadecimal digits that name this computer. They are kept twice, in the registry and in a store file.
// What it has found it remembers. One thread at a time uses it, after the known folders have been gathered.
class KivCSCommonMachineIdManager {
 public:
  static constexpr size_t kIdLength = 32;
  static constexpr KivBasStringView kUnknownId = L"ffffffffffffffffffffffffffffffff";

  explicit KivCSCommonMachineIdManager(KivFmwMachineIdMode mode, KivNamedLogger logger = {})
      : mode_(mode), logger_(logger) {}

  // Writes both texts also when it fails to find an id, which is then kUnknownId. The hardware id is 40 hexadecimal
  // digits, or "0".
  KivBasResult GetMachineId(KivBasString& id, KivBasString& hardware_id);

  // The name of this installation's registry key and store file, in the form of a GUID without braces.
  KivBasResult createMachineId(KivBasString& key_name);

 private:
  bool MayCreate() const { return mode_ == KivFmwMachineIdMode::kCreate; }
  KivFmwMachineIdStore store() const { return {key_name_, logger_}; }

  KivBasResult ComputeHardwareId(KivBasString& hardware_id);
  KivBasResult FindId(KivBasString& id);
  KivBasResult GatherKeyName();
  KivBasResult OpenIdKey(KivFmwMachineIdMode mode, KivBasRegKey& key) const;
  KivBasResult ReadFromRegistry(KivBasString& id);
  KivBasResult ReadFromStores(KivBasString& id);
  void RestoreStore(KivBasStringView id) const;
  KivBasResult CreateNewId(KivBasString& id);

  KivFmwMachineIdMode mode_;
  KivNamedLogger logger_;
  KivBasString key_name_;
  KivBasString machine_id_;
  KivBasString hardware_id_;
};
