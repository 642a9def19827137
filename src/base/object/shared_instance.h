#pragma once

#include <cstdint>

#include "base/object/owner_ptr.h"
#include "base/sync/spin_lock.h"

// Where a module keeps an object that its first user creates and its last destroys, after which it may be created
// again. Declare it constinit; any thread may acquire and release.
template <typename T>
struct KivBasSharedInstance {
  KivBasSpinLock lock{1};  // Creating may take a while, so waiters sleep.
  int32_t users = 0;
  T* instance = nullptr;
};

// `create` takes a KivBasOwnerPtr<T>& and answers a result. It must not acquire this instance.
template <typename T, typename Create>
KivBasResult BasSharedInstanceAcquire(KivBasSharedInstance<T>& shared, Create create, T*& instance) {
  KivBasSpinLockGuard guard(shared.lock);
  if (!shared.instance) {
    KivBasOwnerPtr<T> created;
    KIV_TRY(create(created));
    shared.instance = created.Detach();
  }
  ++shared.users;
  instance = shared.instance;
  return BAS_OK;
}

// Answers whether the instance is still in use.
template <typename T>
bool BasSharedInstanceRelease(KivBasSharedInstance<T>& shared) {
  KivBasOwnerPtr<T> last;  // Destroyed once the lock is free.
  KivBasSpinLockGuard guard(shared.lock);
  if (--shared.users == 0) last.Reset(std::exchange(shared.instance, nullptr));
  return !last;
}
