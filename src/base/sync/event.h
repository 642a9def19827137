#pragma once

#include "base/sync/wait_handle.h"

enum class KivBasEventReset { kManual, kAuto };

// An unnamed kernel event, not signalled at first. Once it is created any thread may set, reset or wait on it.
class KivBasEvent : public KivBasWaitHandle {
 public:
  // BAS_E_ALREADY_EXISTS unless the object is empty.
  KivBasResult Create(KivBasEventReset reset);

  KivBasResult Set();
  KivBasResult Reset();

  bool IsManualReset() const { return reset_ == KivBasEventReset::kManual; }

 private:
  KivBasEventReset reset_ = KivBasEventReset::kManual;
};
