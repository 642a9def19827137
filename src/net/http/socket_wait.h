#pragma once

#include "base/sync/wait_set.h"
#include "net/http/curl.h"
#include "net/sockets/waiter.h"

// Waits until a socket of the multi handle is ready or the time is over.
KivBasResult KivFmwSelectCurlSockets(const KivFmwCurlMulti& multi, uint32_t timeout_ms);

// The same wait, which an event can end too. It belongs to one thread, and runs a socket waiter of its own.
class KivFmwCurlSocketWait {
 public:
  // The event must outlive the object.
  KivBasResult Start(KivBasWaitHandle& interruption);

  // FMW_W_INTERRUPTED whenever the event is set, however busy the sockets are. A time-out is no failure.
  KivBasResult Wait(const KivFmwCurlMulti& multi, uint32_t timeout_ms);

 private:
  KivBasResult Watch(KivFmwSelectSets& sockets);
  void StopWatching(KivFmwSelectSets& sockets);

  KivBasWaitHandle* interruption_ = nullptr;
  KivBasEvent socket_event_;
  // Winsock signals writability only after a send has failed for lack of room, so that takes a select.
  KivFmwSocketSet writers_;
  KivFmwSocketWaiter waiter_;
  KivBasWaitSet wait_set_;
};
