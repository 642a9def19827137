#pragma once

#include "base/sync/wait_handle.h"

// An unnamed kernel mutex, not owned at first. A thread takes it with Wait and gives it back with Release.
class KivBasMutex : public KivBasWaitHandle {
 public:
  // Replaces a mutex held before. The native entry-point table must be loaded.
  KivBasResult Create();

  KivBasResult Release();
};
