#pragma once

#include "base/containers/vector.h"
#include "system/devices/drives.h"

// A snapshot of the drives and their devices, for converting many paths. Any thread may read it once it is built;
// until then the conversions give BAS_E_NOT_INITIALIZED.
class KivBasDevicePathMap {
 public:
  KivBasResult Build();

  // A path on a drive's device or on the network redirector; anything else gives BAS_E_PATH_NOT_FOUND.
  KivBasResult NtToDosPath(KivBasStringView nt_path, KivBasString& dos_path) const;

  // "X:" for exactly that drive's device.
  KivBasResult DeviceToDosPath(KivBasStringView device, KivBasString& drive) const;

 private:
  KivBasVector<KivBasDriveMap> drives_;
  bool built_ = false;
};
