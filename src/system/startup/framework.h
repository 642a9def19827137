#pragma once

#include "base/result.h"

// The base initialisation and then the known folders: what every program and module does first. A success is matched by
// one BasFrameworkFinish; a failure leaves nothing to undo.
KivBasResult KivBasStartFramework();

// The static initialisation and the exit steps of the base and system layers. A deliverable's start-up file defines one
// at file scope, in front of the objects of later layers that use these, so that it ends after them.
class KivBasFrameworkStatics {
 public:
  KivBasFrameworkStatics();
  KivBasFrameworkStatics(const KivBasFrameworkStatics&) = delete;
  KivBasFrameworkStatics& operator=(const KivBasFrameworkStatics&) = delete;
  ~KivBasFrameworkStatics();
};
