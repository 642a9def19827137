#pragma once

#include "base/result.h"
#include "base/text/string_view.h"
#include "log/trace.h"

// Runs the mode that the command line asks for, on the main thread: the clean-up when it names a process, and else the
// service when it names a pipe. `library_search` is what the start-up's restriction of the library search gave.
class KivSetupWorkerApp {
 public:
  KivBasResult Run(KivBasStringView command_line, KivBasResult library_search) const;

 private:
  static KivBasResult Serve(KivBasStringView pipe_name);

  KivNamedLogger logger_{L".APP"};
};
