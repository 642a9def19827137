#pragma once

#include "log/trace.h"

// Windows Vista holds back the programs of the start-up list for a while after logon. This tells, on any thread,
// whether that time is still running; whatever cannot be found out means that it is not.
class KivUiStartupDelay {
 public:
  bool IsStartupDelayed() const;

 private:
  const KivNamedLogger logger_{L".WRAPPEREX"};
};
