#pragma once

#include "base/object/ref_ptr.h"
#include "log/core/context/instance.h"

// A counted log instance, which is made when it is first needed. Any thread may call it.
class KivLogInstanceHolder final : public KivBasRefObject {
 public:
  explicit KivLogInstanceHolder(uint32_t logger_flags) : logger_flags_(logger_flags) {}

  // After a failure the next call tries again.
  KivBasResult EnsureCreated();

  KivLogInstance* instance() const { return instance_.Get(); }
  uint32_t logger_flags() const { return logger_flags_; }

 private:
  const uint32_t logger_flags_;
  KivBasCriticalSection lock_;
  KivBasOwnerPtr<KivLogInstance> instance_;
};

// A handle on the module's public or private setup log, for one thread at a time. After the shutdown of a log, each
// handle gets an instance of its own.
class KivSetupLogRef {
 public:
  KivBasResult AcquirePublic();
  KivBasResult AcquirePrivate();
  void Release() { holder_.Reset(); }

  static void ShutdownPublic();
  static void ShutdownPrivate();

  // The rest needs a log that was acquired.
  KivLogInstance* operator->() const { return holder_->instance(); }
  KivBasResult GetLogger(KivBasStringView name, KivLogger*& logger) const;

 private:
  KivBasRefPtr<KivLogInstanceHolder> holder_;
};
