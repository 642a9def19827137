#pragma once

#include <cstdint>

#include "base/result.h"

// What a pipe or socket stream can say and do about its other end. A stream overrides the operations that it has.
class KivFmwStreamExtension {
 public:
  virtual ~KivFmwStreamExtension() = default;

  virtual KivBasResult GetClientProcessId(uint32_t& /*id*/) { return BAS_E_NOT_SUPPORTED; }
  virtual KivBasResult Impersonate() { return BAS_E_NOT_SUPPORTED; }
  virtual KivBasResult RevertToSelf() { return BAS_E_NOT_SUPPORTED; }
  virtual KivBasResult GetServerProcessId(uint32_t& /*id*/) { return BAS_E_NOT_SUPPORTED; }
};
