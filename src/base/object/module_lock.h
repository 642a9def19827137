#pragma once

#include "base/object/atomic_count.h"
#include "base/object/lockable.h"

// Counts the live objects that a module has handed out: each locks it when it is made and unlocks it when it ends, on
// any thread. The module must stay loaded while the count is not 0.
class KivBasModuleLock final : public KivBasLockable {
 public:
  void Lock() override { count_.Increment(); }
  void Unlock() override { count_.Decrement(); }
  int32_t Count() const { return count_.Value(); }

 private:
  KivBasAtomicCount count_{0};
};
