#include "net/http/socket_wait.h"

#include <algorithm>
#include <span>

#include "base/object/scope_guard.h"

namespace {

using enum KivFmwSocketEvents;

// How long to wait while libcurl has no socket, as during a name lookup.
constexpr uint32_t kPollingMs = 20;

// Visits each socket once with all that is wanted of it, up to the first failure.
KivBasResult KivFmwForEachCurlSocket(KivFmwSelectSets& sockets, auto visit) {
  SOCKET all[3 * FD_SETSIZE];
  SOCKET* end = all;
  for (const fd_set* set : {&sockets.read, &sockets.write, &sockets.exception})
    end = std::copy_n(set->fd_array, set->fd_count, end);
  std::sort(all, end);
  for (const SOCKET socket : std::span(all, std::unique(all, end))) KIV_TRY(visit(socket, sockets.EventsOf(socket)));
  return BAS_OK;
}

long NetworkEventsFor(KivFmwSocketEvents wanted) {
  constexpr long kAlways = FD_CONNECT | FD_CLOSE;
  if (HasFlag(wanted, kException)) return kAlways;
  return kAlways | (HasFlag(wanted, kWrite) ? FD_WRITE : FD_READ);
}

}  // namespace

KivBasResult KivFmwSelectCurlSockets(const KivFmwCurlMulti& multi, uint32_t timeout_ms) {
  KivFmwSelectSets sockets;
  KIV_TRY(multi.GetSockets(sockets));
  if (sockets.IsEmpty()) {
    BasSleep(std::min(timeout_ms, kPollingMs));
    return BAS_OK;
  }
  // A connection that fails shows only in the exception set.
  for (const SOCKET socket : std::span(sockets.write.fd_array, sockets.write.fd_count)) sockets.Add(socket, kException);
  return sockets.Select(timeout_ms);
}

KivBasResult KivFmwCurlSocketWait::Start(KivBasWaitHandle& interruption) {
  interruption_ = &interruption;
  KIV_TRY(socket_event_.Create(KivBasEventReset::kManual));
  KIV_TRY(writers_.Initialize());
  KIV_TRY(waiter_.Start());
  // The first member wins when several are set.
  KIV_TRY(wait_set_.Add(interruption));
  KIV_TRY(wait_set_.Add(socket_event_));
  return wait_set_.Add(writers_.event());
}

KivBasResult KivFmwCurlSocketWait::Wait(const KivFmwCurlMulti& multi, uint32_t timeout_ms) {
  KivFmwSelectSets sockets;
  KIV_TRY(multi.GetSockets(sockets));
  const KivBasScopeGuard stop_watching([&] { StopWatching(sockets); });
  KIV_TRY(Watch(sockets));

  KivBasWaitHandle* signalled = nullptr;
  const KivBasResult result = wait_set_.WaitAny(timeout_ms, &signalled);
  if (result == BAS_W_TIMEOUT) return BAS_OK;
  KIV_TRY(result);
  if (signalled == interruption_) return FMW_W_INTERRUPTED;
  return signalled == &writers_.event() ? writers_.result() : BAS_OK;
}

KivBasResult KivFmwCurlSocketWait::Watch(KivFmwSelectSets& sockets) {
  KIV_TRY(socket_event_.Reset());
  KIV_TRY(writers_.Reset());
  KIV_TRY(KivFmwForEachCurlSocket(sockets, [this](SOCKET socket, KivFmwSocketEvents wanted) {
    KIV_TRY(KivFmwSocketResult(WSAEventSelect(socket, socket_event_.GetOrInvalid(), NetworkEventsFor(wanted))));
    if (wanted == kRead) return BAS_OK;
    return writers_.Add(socket, HasFlag(wanted, kWrite) ? kWrite | kException : kException);
  }));
  return writers_.IsEmpty() ? BAS_OK : waiter_.Register(writers_);
}

void KivFmwCurlSocketWait::StopWatching(KivFmwSelectSets& sockets) {
  waiter_.Unregister(writers_);
  (void)KivFmwForEachCurlSocket(sockets, [this](SOCKET socket, KivFmwSocketEvents) {
    WSANETWORKEVENTS recorded;
    WSAEnumNetworkEvents(socket, socket_event_.GetOrInvalid(), &recorded);
    WSAEventSelect(socket, socket_event_.GetOrInvalid(), 0);
    return BAS_OK;
  });
}
