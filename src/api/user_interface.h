#pragma once

#include "api/engine.h"

// What kivsetupuix.dll hands out for kUiClassId. The bootstrap owns it and calls it on its main thread.
class KivSetupUserInterface : public KivBasRefObject {
 public:
  // Returns when the last window has closed.
  virtual KivBasResult Run(KivSetupEngine& engine) = 0;
};
