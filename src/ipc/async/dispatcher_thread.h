#pragma once

#include "base/sync/critical_section.h"
#include "base/sync/thread.h"
#include "ipc/async/dispatcher.h"

// A dispatcher and its thread, which runs from the first user's Start to the last user's Stop. Any thread but that one
// may call them.
class KivFmwAsyncDispatcherThread final : private KivBasSyncThread {
 public:
  ~KivFmwAsyncDispatcherThread() override;

  KivBasResult Start();
  KivBasResult Stop();
  KivFmwAsyncDispatcher& GetDispatcher() { return dispatcher_; }

 private:
  uint32_t Run() override { return ToUnsigned(dispatcher_.ThreadMain()); }
  KivBasResult Join();

  KivFmwAsyncDispatcher dispatcher_;
  // Not the host lock, which a handler may be waiting for while the thread is joined.
  KivBasCriticalSection users_lock_;
  uint32_t users_ = 0;
};
