#include "ipc/async/dispatcher_thread.h"

KivFmwAsyncDispatcherThread::~KivFmwAsyncDispatcherThread() {
  if (users_ != 0) (void)Join();
}

KivBasResult KivFmwAsyncDispatcherThread::Start() {
  KivBasCsGuard guard(users_lock_);
  if (users_ == 0) {
    KIV_TRY(dispatcher_.Initialize());
    KIV_TRY(KivBasSyncThread::Start());
  }
  ++users_;
  return BAS_OK;
}

KivBasResult KivFmwAsyncDispatcherThread::Stop() {
  KivBasCsGuard guard(users_lock_);
  if (users_ == 0 || --users_ != 0) return BAS_OK;
  return Join();
}

KivBasResult KivFmwAsyncDispatcherThread::Join() {
  KIV_TRY(dispatcher_.RequestStop());
  KIV_TRY(KivBasSyncThread::Stop());
  dispatcher_.ClearStop();
  return BAS_OK;
}
