#pragma once

#include "base/native/os_info.h"

// Makes the framework believe in another Windows until the object ends.
class PretendedOs {
 public:
  PretendedOs(uint32_t major, uint32_t minor, KivBasArchitecture architecture) {
    KivBasOsInfo os = real_;
    os.major = major;
    os.minor = minor;
    os.native_architecture = architecture;
    KivBasSetOsInfo(os);
  }
  PretendedOs(const PretendedOs&) = delete;
  PretendedOs& operator=(const PretendedOs&) = delete;
  ~PretendedOs() { KivBasSetOsInfo(real_); }

 private:
  const KivBasOsInfo real_ = BasOsInfo();
};
