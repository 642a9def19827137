#pragma once

#include "base/containers/tree.h"
#include "base/object/owner_ptr.h"
#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "base/sync/thread.h"
#include "ipc/results.h"
#include "ipc/wire/messages.h"

// Stands between the threads that send and a connection's dispatcher thread. It queues what goes out, gives each reply
// to the caller who waits for it, and delivers all else on a thread of its own, where a handler may itself wait.
class KivFmwCommWorker : private KivBasSyncThread {
 public:
  // Any thread may call these. They take the envelope's content. FMW_W_INTERRUPTED when `extra` is signalled first.
  KivBasResult Post(KivFmwCommEnvelope&& message);
  KivBasResult Send(KivFmwCommEnvelope&& message, uint32_t timeout_ms, KivBasWaitHandle* extra = nullptr);
  KivBasResult Request(KivFmwCommEnvelope&& message, KivFmwCommEnvelope& reply, uint32_t timeout_ms,
                       KivBasWaitHandle* extra = nullptr);
  bool IsConnected() const;

 protected:
  // The rest is for the dispatcher thread. A worker that was started is stopped before it is destroyed.
  KivBasResult Start();
  // Ends every wait with FMW_E_NOT_CONNECTED, drops what is not yet delivered, and waits for the delivery thread.
  KivBasResult Stop();
  void SendNext();
  void OnSendCompleted();
  KivBasResult OnMessageReceived(KivBasByteView bytes);

  // These two run on the delivery thread, without the lock.
  virtual void OnStarted() {}
  virtual void HandleIncoming(const KivFmwCommEnvelope& /*message*/) {}
  virtual void OnStopped() {}
  // Begins to write a message; OnSendCompleted is called when that is done.
  virtual KivBasResult SendOne(const KivFmwCommEnvelope& message) = 0;
  // From any thread: has the dispatcher thread call SendNext.
  virtual KivBasResult Kick() = 0;

 private:
  struct Item : KivBasRefObject {
    void Finish(KivBasResult outcome);

    KivFmwCommEnvelope message;
    // These two are a waiting caller's, and must not be touched once the item is no longer wanted.
    KivBasEvent* finished = nullptr;
    KivFmwCommEnvelope* reply = nullptr;
    bool wanted = true;
    KivBasResult result = BAS_OK;
  };

  KivBasResult SendAndWait(KivFmwCommEnvelope& message, KivFmwCommEnvelope* reply, uint32_t timeout_ms,
                           KivBasWaitHandle* extra);
  KivBasResult TakeEvent(KivBasOwnerPtr<KivBasEvent>& event);
  KivBasResult Enqueue(const KivBasRefPtr<Item>& item);
  void Withdraw(Item& item);
  void TakeReply(KivFmwCommEnvelope& reply);

  uint32_t Run() override;
  KivBasOwnerPtr<KivFmwCommEnvelope> WaitForIncoming();

  mutable KivBasCriticalSection lock_;
  bool connected_ = false;
  bool sending_ = false;  // The first outgoing item is being written.
  uint32_t last_id_ = KivFmwCommEnvelope::kNoId;
  KivBasRefPtrVector<Item> outgoing_;
  KivBasMap<uint32_t, KivBasRefPtr<Item>> awaiting_reply_;
  KivBasVector<KivBasOwnerPtr<KivFmwCommEnvelope>> incoming_;
  KivBasEvent delivery_due_;
  KivBasOwnerPtr<KivBasEvent> spare_event_;  // Not signalled. It saves the next caller two system calls.
};
