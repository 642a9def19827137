#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "log/core/context/instance.h"
#include "tests/support/scratch_folder.h"

// Sends what one logger of the engine traces to a file in the test's folder, and reads it back in clear text. The
// engine's classes take their loggers by name, so this goes through the module's real log. One thread uses it.
class CapturedLog {
 public:
  // `logger` is the full name, as in "SETUP.ACTIONPROCESSOR".
  CapturedLog(const ScratchFolder& scratch, const std::wstring& logger);

  // The severity and the clear message of each record, as "ERROR 'ERRORCODE:0xe0010058', 'STR:b'".
  std::vector<std::string> Traces() const;
  // Whether a record reads so, but for where the failure that it reports began.
  bool Holds(const std::string& trace) const;

  // How a failure traced at ERROR with one text reads: Error(BAS_E_NOT_FOUND, "x").
  static std::string Error(KivBasResult code, const std::string& text);

 private:
  const ScratchFolder& scratch_;
  std::wstring file_;
  KivLogInstance log_;
};
