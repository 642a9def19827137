#include "base/sync/spin_lock.h"

#include <atomic>
#include <utility>

#include "base/sync/timeout.h"

void KivBasSpinLock::Acquire() {
  while (std::atomic_ref(held_).exchange(true, std::memory_order_acquire)) {
    if (delay_ms_ == kNeverSleep) {
      YieldProcessor();
    } else {
      BasSleep(delay_ms_);
    }
  }
}

void KivBasSpinLock::Release() { std::atomic_ref(held_).store(false, std::memory_order_release); }

void KivBasSpinLockGuard::Lock(KivBasSpinLock& lock) {
  if (lock_ == &lock) return;
  lock.Acquire();
  Unlock();
  lock_ = &lock;
}

void KivBasSpinLockGuard::Unlock() {
  if (lock_) std::exchange(lock_, nullptr)->Release();
}
