#pragma once

// Keeps any object with Lock and Unlock locked until the end of its scope; null locks nothing.
template <typename Lockable>
class KivBasLockGuard {
 public:
  explicit KivBasLockGuard(Lockable* object) : object_(object) {
    if (object_) (void)object_->Lock();
  }
  KivBasLockGuard(const KivBasLockGuard&) = delete;
  KivBasLockGuard& operator=(const KivBasLockGuard&) = delete;
  ~KivBasLockGuard() {
    if (object_) (void)object_->Unlock();
  }

 private:
  Lockable* object_;
};
