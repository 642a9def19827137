#pragma once

#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "ipc/async/connection.h"
#include "ipc/async/dispatcher.h"

// A host's outstanding work: the connections that it has handed to its dispatcher and that have not closed yet. Any
// thread may call it, except where an operation says otherwise.
class KivFmwAsyncRequestQueue : private KivFmwAsyncCallback {
 public:
  explicit KivFmwAsyncRequestQueue(KivFmwAsyncDispatcher& dispatcher) : dispatcher_(dispatcher) {}
  virtual ~KivFmwAsyncRequestQueue() = default;

  KivBasResult Initialize();

  // The handler gets its first call on the dispatcher thread. After a failure, closing the connection tells it.
  KivBasResult Add(KivBasRefPtr<KivFmwAsyncConnection> connection, KivBasRefPtr<KivFmwAsyncHandler> handler);
  // BAS_S_NOT_FOUND when it is not here.
  KivBasResult Remove(KivFmwAsyncConnection& connection);
  KivBasResult Take(KivFmwAsyncConnection& connection, KivBasRefPtr<KivFmwAsyncHandler>& handler,
                    KivBasRefPtr<KivFmwAsyncConnection>& taken);

  // Both close every connection with FMW_E_SHUT_DOWN. Shutdown has the dispatcher thread do it, and waits; CancelAll
  // is for that thread itself, or for the time when it does not run.
  KivBasResult Shutdown();
  void CancelAll();

  KivFmwAsyncDispatcher& Dispatcher() { return dispatcher_; }

 private:
  void Invoke() override;
  KivBasRefPtr<KivFmwAsyncConnection> AnyOutstanding();

  KivFmwAsyncDispatcher& dispatcher_;
  KivBasCriticalSection lock_;
  KivBasRefPtrVector<KivFmwAsyncConnection> outstanding_;
  KivBasEvent cancelled_;
};
