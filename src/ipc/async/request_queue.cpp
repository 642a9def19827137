/*
 * Keeps a locked list of the connections handed to a dispatcher, so that a host can close them all
 * when it stops. Add lists a connection before attaching it, and Take drops it again, also on
 * behalf of Remove. Shutdown posts the queue to the dispatcher, whose call to Invoke closes what
 * is left and sets the event that Shutdown waits on.
 */
#include "ipc/async/request_queue.h"

#include "base/sync/timeout.h"

KivBasResult KivFmwAsyncRequestQueue::Initialize() {
  return cancelled_.IsEmpty() ? cancelled_.Create(KivBasEventReset::kAuto) : BAS_OK;
}

KivBasResult KivFmwAsyncRequestQueue::Add(KivBasRefPtr<KivFmwAsyncConnection> connection,
                                          KivBasRefPtr<KivFmwAsyncHandler> handler) {
  KivBasCsGuard guard(lock_);
  const KivBasResult queued = outstanding_.Contains(connection) ? BAS_OK : outstanding_.PushBack(connection);
  if (Failed(queued)) {
    // As after a failed Attach, closing the connection tells the handler, which may hold a place for it, as a
    // server's does.
    connection->handler_ = std::move(handler);
    return queued;
  }
  const KivBasResult result = connection->Attach(*this, std::move(handler));
  // Remove enters lock_ again while the guard still holds it, so this needs a lock that its own
  // thread can enter twice.
  if (Failed(result)) (void)Remove(*connection);
  return result;
}

KivBasResult KivFmwAsyncRequestQueue::Remove(KivFmwAsyncConnection& connection) {
  // Take has left its guard by the time these two references are dropped.
  KivBasRefPtr<KivFmwAsyncHandler> handler;
  KivBasRefPtr<KivFmwAsyncConnection> taken;
  return Succeeded(Take(connection, handler, taken)) ? BAS_OK : BAS_S_NOT_FOUND;
}

KivBasResult KivFmwAsyncRequestQueue::Take(KivFmwAsyncConnection& connection, KivBasRefPtr<KivFmwAsyncHandler>& handler,
                                           KivBasRefPtr<KivFmwAsyncConnection>& taken) {
  KivBasCsGuard guard(lock_);
  const size_t index = outstanding_.Find(&connection);
  if (index == kKivBasNotFound) return BAS_E_NOT_FOUND;
  handler = connection.handler_;
  taken = std::move(outstanding_[index]);
  outstanding_.Erase(index);
  return BAS_OK;
}

KivBasResult KivFmwAsyncRequestQueue::Shutdown() {
  // An empty list needs no dispatcher. Otherwise the wait has no limit, so a call on the
  // dispatcher thread would block the very thread that has to run Invoke.
  if (!AnyOutstanding()) return BAS_OK;
  KIV_TRY(dispatcher_.Post(*this));
  return cancelled_.Wait(kInfinite);
}

void KivFmwAsyncRequestQueue::Invoke() {
  CancelAll();
  (void)cancelled_.Set();
}

void KivFmwAsyncRequestQueue::CancelAll() {
  // Close runs without the lock and may change the list, so each turn asks for the front entry
  // afresh.
  while (const auto connection = AnyOutstanding()) {
    connection->Close(FMW_E_SHUT_DOWN);
    (void)Remove(*connection);
  }
}

KivBasRefPtr<KivFmwAsyncConnection> KivFmwAsyncRequestQueue::AnyOutstanding() {
  KivBasCsGuard guard(lock_);
  return outstanding_.IsEmpty() ? nullptr : outstanding_.Front();
}
