#pragma once

#include "base/containers/vector.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "base/sync/semaphore.h"

// A re-entrant lock for many readers or one writer; any thread may use it after Initialize. Neither side starves: a new
// reader queues behind waiting writers, and a writer that leaves lets all waiting readers in before the next writer.
class KivBasReadWriteLock {
 public:
  KivBasResult Initialize();

  // BAS_E_INVALID_OPERATION when the thread holds the lock shared: a hold is never upgraded.
  KivBasResult AcquireExclusive();
  // The writer may call it too, which counts as one more exclusive hold.
  KivBasResult AcquireShared();
  // Drops one of the calling thread's holds; BAS_E_NOT_OWNER when it has none.
  KivBasResult Release();

  // How many threads are blocked at this moment.
  uint32_t WaiterCount() const;

 private:
  struct Hold {
    uint32_t thread_id = 0;
    uint32_t count = 0;
  };

  Hold* FindHolderSlot(uint32_t thread_id);
  void ForgetReader(uint32_t thread_id);
  KivBasResult WaitOutsideSection(const KivBasWaitHandle& turn, KivBasCsGuard& guard);
  KivBasResult WakeWriter();
  KivBasResult WakeReaders();

  mutable KivBasCriticalSection section_;
  KivBasEvent writer_turn_;
  KivBasSemaphore readers_turn_;

  // The releasing thread sets these two on behalf of those it wakes, so that no newcomer slips in between.
  uint32_t holders_ = 0;
  bool exclusive_ = false;

  uint32_t waiting_writers_ = 0;
  uint32_t waiting_readers_ = 0;
  Hold writer_;
  KivBasVector<Hold> readers_;  // Waiting ones too.
};

enum class KivBasLockMode { kExclusive, kShared };

// Holds a reader/writer lock until the end of its scope, if it could be acquired.
class KivBasReadWriteLockGuard {
 public:
  KivBasReadWriteLockGuard(KivBasReadWriteLock& lock, KivBasLockMode mode)
      : lock_(lock), result_(mode == KivBasLockMode::kExclusive ? lock.AcquireExclusive() : lock.AcquireShared()) {}
  KivBasReadWriteLockGuard(const KivBasReadWriteLockGuard&) = delete;
  KivBasReadWriteLockGuard& operator=(const KivBasReadWriteLockGuard&) = delete;
  ~KivBasReadWriteLockGuard() {
    if (Succeeded(result_)) (void)lock_.Release();
  }

  KivBasResult result() const { return result_; }

 private:
  KivBasReadWriteLock& lock_;
  KivBasResult result_;
};
