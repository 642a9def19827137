#pragma once

#include <atomic>

#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "base/sync/wait_set.h"
#include "ipc/async/handler_table.h"
#include "ipc/async/signal.h"
#include "ipc/async/timer.h"

class KivFmwWaitHandler {
 public:
  virtual void OnSignalled(KivBasWaitHandle& object) = 0;

 protected:
  ~KivFmwWaitHandler() = default;
};

class KivFmwAsyncCallback {
 public:
  virtual void Invoke() = 0;

 protected:
  ~KivFmwAsyncCallback() = default;
};

// A member function as a callback.
template <typename Object, void (Object::*kMethod)()>
class KivFmwAsyncMethodCall final : public KivFmwAsyncCallback {
 public:
  explicit KivFmwAsyncMethodCall(Object& object) : object_(object) {}
  void Invoke() override { (object_.*kMethod)(); }

 private:
  Object& object_;
};

// The loop of one host's thread: it waits for the registered objects and the next timer, and calls their handlers.
// Any thread may call Post, Unpost and RequestStop. All else is for its own thread, or for the time when that does not
// run. It owns none of the objects, handlers and callbacks that it is given.
class KivFmwAsyncDispatcher final : private KivFmwWaitHandler, private KivFmwUnlocker {
 public:
  KivBasResult Initialize();

  KivBasResult Register(KivBasWaitHandle& object, KivFmwWaitHandler& handler);
  void Unregister(KivBasWaitHandle& object, KivFmwWaitHandler& handler);

  KivBasResult Post(KivFmwAsyncCallback& callback);
  void Unpost(KivFmwAsyncCallback& callback);

  // Takes the host lock for the rest of the running handler or callback.
  void Lock();
  KivBasCriticalSection& HostLock() { return host_lock_; }

  KivFmwTimerQueue& Timers() { return timers_; }
  KivFmwAsyncSignalHub& Signals() { return signals_; }

  // Returns once a stop is requested, and may then be run again after ClearStop.
  KivBasResult ThreadMain();
  KivBasResult RequestStop();
  void ClearStop() { stop_requested_ = false; }

 private:
  void OnSignalled(KivBasWaitHandle& object) override;
  void Unlock() override;

  KivBasResult WaitForObjects();
  KivBasResult WaitForOne(uint32_t timeout_ms);
  KivBasResult WaitForMany(uint32_t timeout_ms);
  KivBasResult BackOff();
  void DispatchSignalled();
  KivFmwAsyncCallback* TakePosted();

  KivFmwHandlerTable<KivBasWaitHandle, KivFmwWaitHandler> handlers_;
  KivBasWaitSet wait_set_;
  KivBasPtrVector<KivBasWaitHandle> signalled_;
  uint32_t failure_streak_ = 0;
  KivFmwTimerQueue timers_;
  KivFmwAsyncSignalHub signals_;
  KivBasCriticalSection host_lock_;
  KivBasCsGuard handler_hold_;
  bool initialized_ = false;

  KivBasCriticalSection post_lock_;
  KivBasPtrVector<KivFmwAsyncCallback> posted_;
  KivBasEvent wake_;
  bool wake_pending_ = false;
  std::atomic<bool> stop_requested_ = false;
};
