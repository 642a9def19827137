#include "net/sockets/waiter.h"

#include <algorithm>

KivBasResult KivFmwSocketSet::Reset() {
  members_.Clear();
  result_ = BAS_OK;
  return event_.Reset();
}

bool KivFmwSocketSet::HasReadyMember(KivFmwSelectSets& ready) const {
  return std::any_of(members_.begin(), members_.end(), [&](const Member& member) {
    return (static_cast<uint32_t>(ready.EventsOf(member.socket)) & static_cast<uint32_t>(member.events)) != 0;
  });
}

void KivFmwSocketSet::Finish(KivBasResult result) {
  state_ = State::kIdle;
  result_ = result;
  (void)event_.Set();
}

KivFmwSocketWaiter::~KivFmwSocketWaiter() {
  if (!started_) return;
  KivBasCsGuard guard(lock_);
  stopping_ = true;
  Wake();
  guard.Leave();
  (void)Stop();
}

KivBasResult KivFmwSocketWaiter::Start() {
  KIV_TRY(lock_.Initialize());
  KIV_TRY(ConnectWakeUpPair());
  KIV_TRY(KivBasSyncThread::Start());
  started_ = true;
  return BAS_OK;
}

KivBasResult KivFmwSocketWaiter::ConnectWakeUpPair() {
  KivFmwSocketAddress address = KivFmwSocketAddress::Loopback();
  KivFmwSocket listener;
  KIV_TRY(listener.Create(address));
  KIV_TRY(listener.Bind(address));
  KIV_TRY(listener.Listen(1));
  KIV_TRY(listener.GetSockName(address));
  KIV_TRY(client_end_.Connect(address));
  // Any local program may connect to the port as well, and would then be the one that wakes the thread.
  KIV_TRY(client_end_.socket().GetSockName(address));
  KIV_TRY(listener.AcceptFrom(address, accepted_end_.socket()));
  // A single byte would otherwise wait for the acknowledgement of the one before it.
  return accepted_end_.socket().SetNoDelay();
}

KivBasResult KivFmwSocketWaiter::Register(KivFmwSocketSet& set) {
  const KivBasCsGuard guard(lock_);
  KIV_TRY(failure_);
  KIV_TRY(sets_.Insert(&set));
  set.state_ = State::kArmed;
  Wake();
  return BAS_OK;
}

void KivFmwSocketWaiter::Unregister(KivFmwSocketSet& set) {
  KivBasCsGuard guard(lock_);
  if (set.state_ == State::kArmed) {
    set.Finish();
  } else if (set.state_ == State::kSelecting) {
    set.state_ = State::kCancelling;
    Wake();
    guard.Leave();
    (void)set.event_.Wait();
    (void)guard.Enter(lock_);
  }
  (void)sets_.EraseKey(&set);
}

void KivFmwSocketWaiter::Wake() {
  const char byte = 0;
  if (!wake_pending_) wake_pending_ = Succeeded(accepted_end_.Write(&byte, 1));
}

uint32_t KivFmwSocketWaiter::Run() {
  const KivBasCsGuard guard(lock_);
  while (!stopping_ && Succeeded(failure_)) failure_ = SelectOnce();
  for (KivFmwSocketSet* set : sets_) {
    if (set->state_ != State::kIdle) set->Finish(failure_);
  }
  return ToUnsigned(failure_);
}

// Called with the lock held, which it gives up for the wait.
KivBasResult KivFmwSocketWaiter::SelectOnce() {
  KivFmwSelectSets sockets;
  sockets.Add(client_end_.socket().handle(), KivFmwSocketEvents::kRead);
  for (KivFmwSocketSet* set : sets_) {
    if (set->state_ == State::kIdle) continue;
    set->state_ = State::kSelecting;
    for (const auto& member : set->members_) sockets.Add(member.socket, member.events);
  }

  (void)lock_.Leave();
  const KivBasResult selected = sockets.Select(kInfinite);
  (void)lock_.Enter();
  KIV_TRY(selected);

  // Also without a wake: a connection that somebody has broken then ends the thread rather than spinning it.
  if (std::exchange(wake_pending_, false) || FD_ISSET(client_end_.socket().handle(), &sockets.read)) {
    char byte = 0;
    KIV_TRY(client_end_.Read(&byte, 1));
  }
  for (KivFmwSocketSet* set : sets_) {
    if (set->state_ == State::kCancelling || (set->state_ == State::kSelecting && set->HasReadyMember(sockets)))
      set->Finish();
  }
  return BAS_OK;
}
