#pragma once

#include "base/sync/wait_handle.h"

// An unnamed kernel semaphore that starts at zero. Once it is created any thread may release or wait on it.
class KivBasSemaphore : public KivBasWaitHandle {
 public:
  // BAS_E_ALREADY_EXISTS unless the object is empty.
  KivBasResult Create();

  KivBasResult Release(int32_t count);
};
