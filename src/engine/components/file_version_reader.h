#pragma once

#include "base/object/ref_ptr.h"
#include "base/text/string_view.h"
#include "log/trace.h"

// Reads the version resource of a program or library, on any thread. A failure is traced and leaves the outputs alone.
class KivSetupFileVersionReader : public KivBasRefObject {
 public:
  explicit KivSetupFileVersionReader(KivNamedLogger logger) : logger_(logger) {}

  virtual KivBasResult GetFileVersion(KivBasStringView path, uint16_t& major, uint16_t& minor, uint16_t& revision);
  // All four numbers in one, the major one highest.
  virtual KivBasResult GetFileVersion64(KivBasStringView path, uint64_t& version);

 private:
  const KivNamedLogger logger_;
};
