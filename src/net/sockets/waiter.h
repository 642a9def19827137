#pragma once

#include "base/containers/tree.h"
#include "base/sync/critical_section.h"
#include "base/sync/thread.h"
#include "net/sockets/socket.h"

// Sockets whose readiness a waiter turns into an event. Its owner leaves it alone while it is registered.
class KivFmwSocketSet {
 public:
  KivBasResult Initialize() { return event_.Create(KivBasEventReset::kManual); }
  KivBasResult Reset();
  KivBasResult Add(SOCKET socket, KivFmwSocketEvents events) { return members_.PushBack(Member{socket, events}); }
  bool IsEmpty() const { return members_.IsEmpty(); }

  KivBasEvent& event() { return event_; }
  // The waiter's failure, if that is what set the event.
  KivBasResult result() const { return result_; }

 private:
  friend class KivFmwSocketWaiter;

  enum class State { kIdle, kArmed, kSelecting, kCancelling };

  struct Member {
    SOCKET socket;
    KivFmwSocketEvents events;
  };

  bool HasReadyMember(KivFmwSelectSets& ready) const;
  void Finish(KivBasResult result = BAS_OK);

  State state_ = State::kIdle;
  KivBasVector<Member> members_;
  KivBasEvent event_;
  KivBasResult result_ = BAS_OK;
};

// A thread that selects on the registered sets, and is woken through a loopback connection when they change. Any thread
// may register and unregister.
class KivFmwSocketWaiter final : private KivBasSyncThread {
 public:
  ~KivFmwSocketWaiter() override;

  KivBasResult Start();
  KivBasResult Register(KivFmwSocketSet& set);
  // Returns once the thread no longer selects on the set's sockets, so that they may be closed.
  void Unregister(KivFmwSocketSet& set);

 private:
  using State = KivFmwSocketSet::State;

  uint32_t Run() override;
  KivBasResult SelectOnce();
  KivBasResult ConnectWakeUpPair();
  void Wake();

  KivBasCriticalSection lock_;
  KivBasPtrSet<KivFmwSocketSet> sets_;
  KivFmwStreamSocket client_end_;
  KivFmwStreamSocket accepted_end_;
  KivBasResult failure_ = BAS_OK;
  bool wake_pending_ = false;
  bool stopping_ = false;
  bool started_ = false;
};
