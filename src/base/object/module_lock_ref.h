#pragma once

#include "base/object/lockable.h"

// The first member of an object that a module hands out: it holds the module's lock, if there is one, while it lives.
class KivBasModuleLockRef {
 public:
  explicit KivBasModuleLockRef(KivBasLockable* lock) : lock_(lock) {
    if (lock_) lock_->Lock();
  }
  KivBasModuleLockRef(const KivBasModuleLockRef&) = delete;
  KivBasModuleLockRef& operator=(const KivBasModuleLockRef&) = delete;
  ~KivBasModuleLockRef() {
    if (lock_) lock_->Unlock();
  }

 private:
  KivBasLockable* const lock_;
};
