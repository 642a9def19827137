#pragma once

#include <cstdint>

// Guards a small piece of process-wide state. It needs no initialisation at run time, so a static one is usable before
// any constructor has run. It is not re-entrant. Take it through KivBasSpinLockGuard.
class KivBasSpinLock {
 public:
  static constexpr uint32_t kNeverSleep = 0xFFFFFFFF;

  // While the lock is busy a thread sleeps for `delay_ms` between attempts; 0 gives up the rest of its time slice.
  constexpr KivBasSpinLock() = default;
  constexpr explicit KivBasSpinLock(uint32_t delay_ms) : delay_ms_(delay_ms) {}
  KivBasSpinLock(const KivBasSpinLock&) = delete;
  KivBasSpinLock& operator=(const KivBasSpinLock&) = delete;

 private:
  friend class KivBasSpinLockGuard;

  void Acquire();
  void Release();

  bool held_ = false;
  uint32_t delay_ms_ = 0;
};

// Holds at most one spin lock until the end of its scope. It belongs to one thread.
class KivBasSpinLockGuard {
 public:
  KivBasSpinLockGuard() = default;
  explicit KivBasSpinLockGuard(KivBasSpinLock& lock) { Lock(lock); }
  KivBasSpinLockGuard(const KivBasSpinLockGuard&) = delete;
  KivBasSpinLockGuard& operator=(const KivBasSpinLockGuard&) = delete;
  ~KivBasSpinLockGuard() { Unlock(); }

  // The new lock is taken before the one held so far is let go.
  void Lock(KivBasSpinLock& lock);
  void Unlock();

 private:
  KivBasSpinLock* lock_ = nullptr;
};
