#pragma once

#include "base/text/string_view.h"
#include "log/trace.h"

// Runs the mode that the command line asks for, on the main thread: the clean-up when it names a process, and else the
// service when it names a pipe.
class KivSetupWorkerApp {
 public:
  KivBasResult Run(KivBasStringView command_line) const;

 private:
  static KivBasResult Serve(KivBasStringView pipe_name);

  KivNamedLogger logger_{L".APP"};
};
