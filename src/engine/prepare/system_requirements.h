#pragma once

#include "log/trace.h"

// Whether this machine can run the setup. It has no state, and a failure leaves the answer alone.
class KivSetupSystemRequirements {
 public:
  explicit KivSetupSystemRequirements(KivNamedLogger logger) : logger_(logger) {}
  virtual ~KivSetupSystemRequirements() = default;

  // Windows XP with service pack 2, Server 2003 with service pack 1, or later.
  KivBasResult IsOsSupported(bool& supported);
  KivBasResult IsMemoryEnough(bool& enough);
  // On the drive of the temporary folder.
  KivBasResult IsDiskSpaceEnough(bool& enough);

  virtual uint32_t GetOsMajorVersion();
  virtual uint32_t GetOsMinorVersion();
  virtual uint32_t GetServicePackMajor();
  virtual KivBasResult GetTotalPhysicalMemory(uint64_t& bytes);
  virtual KivBasResult GetFreeDiskSpace(uint64_t& bytes);

 private:
  const KivNamedLogger logger_;
};
