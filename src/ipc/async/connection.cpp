/*
 * Runs the asynchronous requests of one connection. Reads, writes and connects queue in a lane
 * each, with one transfer at a time under way, while waits run side by side. What the dispatcher
 * reports goes through Dispatch, which handles the event, calls Step until nothing is left to
 * report or start, and then carries on a close or a move to another queue. Submit may start a
 * transfer, but its end is reported from Dispatch. The order of the values of phase_ matters,
 * since they are compared by size.
 */
#include "ipc/async/connection.h"

#include "base/object/scope_guard.h"
#include "ipc/async/request_queue.h"

namespace {

using Kind = KivFmwAsyncRequest::Kind;

constexpr uint32_t kTimerTagBase = 0x10;

}  // namespace

KivBasResult KivFmwAsyncConnection::Attach(KivFmwAsyncRequestQueue& owner, KivBasRefPtr<KivFmwAsyncHandler> handler) {
  owner_ = &owner;
  dispatcher_ = &owner.Dispatcher();
  handler_ = std::move(handler);
  // The handler must know its connection before the post, whose callback may already run on
  // another thread.
  handler_->SetConnectionManager(this);
  const KivBasResult result = PostSelf();
  // Without an owner, PumpSoon posts nothing and Close removes the connection from no queue.
  if (Failed(result)) owner_ = nullptr;
  return result;
}

// The flag is set first because the callback may run on another thread before Post returns.
KivBasResult KivFmwAsyncConnection::PostSelf() {
  // One post at a time is enough. Further calls succeed without posting until Invoke clears the
  // flag.
  if (std::exchange(posted_, true)) return BAS_OK;
  const KivBasResult result = dispatcher_->Post(*this);
  if (Failed(result)) posted_ = false;
  return result;
}

void KivFmwAsyncConnection::PumpSoon() {
  // Inside Dispatch no post is needed, because its loop picks up whatever the handler submits or
  // closes meanwhile.
  if (!dispatching_ && owner_) (void)PostSelf();
}

template <typename Event>
void KivFmwAsyncConnection::Dispatch(Event event) {
  // A callback may drop the last other reference, and members are still read after it.
  const auto self = KivBasShare(this);
  dispatching_ = true;
  event();
  while (!IsClosing() && Step()) continue;
  if (IsClosing()) ContinueClosing();
  dispatching_ = false;
  // This must come last, with dispatching_ already cleared: after the move, another thread may be
  // at work on these members.
  if (successor_ && phase_ == Phase::kWorking && IsIdle()) HandOver();
}

void KivFmwAsyncConnection::Invoke() {
  posted_ = false;
  Dispatch([this] {
    // In a later phase the post came only to pump, and Dispatch does that after this event.
    if (phase_ >= Phase::kWorking) return;
    // A new connection announces itself with a null request, on which the handler can submit its
    // first ones. A moved one is past that and reports its new manager instead.
    if (std::exchange(phase_, Phase::kWorking) == Phase::kMoved) {
      handler_->HandleConnectionManagerChange();
    } else {
      handler_->OnRequestCompleted(nullptr);
    }
  });
}

void KivFmwAsyncConnection::OnSignalled(KivBasWaitHandle& object) {
  Dispatch([&] {
    for (Lane* lane : {&reads_, &writes_, &connects_}) {
      if (&object == &lane->operation.GetCompletionEvent()) return OnTransferEnded(*lane);
    }
    // CompleteWait erases from waits_, so the loop must be left at once. One event therefore
    // completes one wait, the first that fits.
    for (Request* request : waits_) {
      if (request->kind == Kind::kWaitHandle && request->handle == &object) return CompleteWait(*request, BAS_OK);
    }
  });
}

void KivFmwAsyncConnection::OnTimer(void* request) {
  Request& wait = *static_cast<Request*>(request);
  // The end of the time is what kWaitTime asked for; to the other waits it is a limit that has run
  // out.
  Dispatch([&] { CompleteWait(wait, wait.kind == Kind::kWaitTime ? BAS_OK : BAS_W_TIMEOUT); });
}

void KivFmwAsyncConnection::OnSignal(KivFmwAsyncSignal& signal) {
  Dispatch([&] {
    for (Request* request : waits_) {
      if (request->kind == Kind::kWaitSignal && request->signal == &signal) return CompleteWait(*request, BAS_OK);
    }
  });
}

KivBasResult KivFmwAsyncConnection::Submit(Request& request) {
  if (IsClosing()) return BAS_E_END_OF_DATA;
  switch (request.kind) {
    case Kind::kRead:
      KIV_TRY(SubmitTransfer(reads_, request));
      break;
    case Kind::kWrite:
      KIV_TRY(SubmitTransfer(writes_, request));
      break;
    case Kind::kConnect:
      KIV_TRY(SubmitTransfer(connects_, request));
      break;
    case Kind::kWaitHandle:
    case Kind::kWaitTime:
    case Kind::kWaitSignal:
      KIV_TRY(SubmitWait(request));
      break;
  }
  // Set only when the request has been accepted, so a refused one is not marked.
  request.pending = true;
  PumpSoon();
  return BAS_OK;
}

KivBasResult KivFmwAsyncConnection::SubmitTransfer(Lane& lane, Request& request) {
  KIV_TRY(lane.requests.PushBack(&request));
  // Only the head of a lane may start, and reads and writes need a connection. A write submitted
  // before the connect has ended is first in its lane but stays queued, and Step starts it once
  // connected_ is set.
  const bool starts_now = lane.requests.Size() == 1 && (connected_ || &lane == &connects_);
  const KivBasResult result = starts_now ? StartTransfer(lane) : BAS_OK;
  if (Failed(result)) lane.requests.PopBack();
  return result;
}

KivBasResult KivFmwAsyncConnection::StartTransfer(Lane& lane) {
  Request& request = *lane.requests.Front();
  const KivBasResult result = IssueTransfer(request, lane.operation);
  if (result == FMW_S_PENDING) {
    const KivBasResult registered = dispatcher_->Register(lane.operation.GetCompletionEvent(), *this);
    lane.in_flight = Succeeded(registered);
    // Nobody would hear of the end of an operation that is not registered, so it is given up.
    if (!lane.in_flight) lane.operation.Abandon();
    return registered;
  }
  // A failed read or write goes back to the caller: Submit returns it, and Step closes the
  // connection with it. A failed connect is kept as the request's result, for the handler to see.
  if (request.kind != Kind::kConnect) KIV_TRY(result);
  request.result = result;
  lane.done_at_once = request.IsComplete();
  return BAS_OK;
}

KivBasResult KivFmwAsyncConnection::IssueTransfer(Request& request, KivFmwAsyncOperation& operation) {
  if (request.kind == Kind::kConnect) return Connect(operation);
  // A transfer that ended short goes on where it stopped: with a size of 100 and 60 done, the next
  // call covers 40 bytes from offset 60.
  uint8_t* const rest = request.buffer + request.done;
  const uint32_t left = request.size - request.done;
  // A read that the handler serves from bytes that it holds asks for nothing, and ends at once.
  if (left == 0) return BAS_OK;
  uint32_t count = 0;
  const KivBasResult result = request.kind == Kind::kRead ? Stream().Read(rest, left, &count, &operation)
                                                          : Stream().Write(rest, left, &count, &operation);
  request.done += count;
  return result;
}

void KivFmwAsyncConnection::OnTransferEnded(Lane& lane) {
  dispatcher_->Unregister(lane.operation.GetCompletionEvent(), *this);
  lane.in_flight = false;
  Request& request = *lane.requests.Front();
  uint32_t count = 0;
  request.result = lane.operation.GetResult(count);
  if (request.kind != Kind::kConnect) request.done += count;
  // While the connection closes, the handler is not told. Drain reads the result instead.
  if (IsClosing()) return;
  // An unfinished request stays at the head of its lane, and Step can start it again for the rest.
  if (Failed(request.result) || request.IsComplete()) CompleteTransfer(lane);
}

void KivFmwAsyncConnection::CompleteTransfer(Lane& lane) {
  Request& request = *lane.requests.Front();
  // The request leaves the lane before the handler is called, so the handler may submit it again
  // from the callback.
  lane.requests.Erase(0);
  lane.done_at_once = false;
  request.pending = false;
  if (request.kind == Kind::kConnect && Succeeded(request.result)) connected_ = true;
  handler_->OnRequestCompleted(&request);
}

KivBasResult KivFmwAsyncConnection::SubmitWait(Request& request) {
  // Takes the timer back on each early return; otherwise it would fire for a request that is not
  // in waits_.
  KivBasScopeGuard undo([&] { request.timer.reset(); });
  // A negative timeout means no limit, except for kWaitTime, which gets a timer in any case.
  if (request.timeout_ms >= 0 || request.kind == Kind::kWaitTime) {
    request.timer.emplace(dispatcher_->Timers(), static_cast<uint32_t>(request.kind) + kTimerTagBase);
    KIV_TRY(request.timer->Schedule(request.timeout_ms, *this, &request));
  }
  // Room is made before anything is registered, so that the final PushBack need not allocate and
  // no registration is left without its entry.
  KIV_TRY(waits_.Reserve(waits_.Size() + 1));
  if (request.kind == Kind::kWaitHandle) KIV_TRY(dispatcher_->Register(*request.handle, *this));
  if (request.kind == Kind::kWaitSignal) KIV_TRY(dispatcher_->Signals().AddHandler(*request.signal, *this));
  undo.Dismiss();
  return waits_.PushBack(&request);
}

void KivFmwAsyncConnection::WithdrawWait(Request& request) {
  if (request.kind == Kind::kWaitHandle) dispatcher_->Unregister(*request.handle, *this);
  if (request.kind == Kind::kWaitSignal) dispatcher_->Signals().RemoveHandler(*request.signal, *this);
  request.timer.reset();
  request.pending = false;
  waits_.Erase(waits_.Find(&request));
}

void KivFmwAsyncConnection::CompleteWait(Request& request, KivBasResult result) {
  WithdrawWait(request);
  request.result = result;
  if (!IsClosing()) handler_->OnRequestCompleted(&request);
}

// Reports one transfer that ended at once, or else starts one. False when there is nothing to do.
bool KivFmwAsyncConnection::Step() {
  // One report for each call, so that Dispatch can notice between two of them that the handler
  // wants to close.
  for (Lane* lane : {&reads_, &writes_, &connects_}) {
    if (!lane->done_at_once) continue;
    CompleteTransfer(*lane);
    return true;
  }
  // Connects come first here, because the other two lanes are held back until one has succeeded.
  for (Lane* lane : {&connects_, &writes_, &reads_}) {
    if (!lane->CanStart() || (!connected_ && lane != &connects_)) continue;
    if (const KivBasResult result = StartTransfer(*lane); Failed(result)) RequestClose(result);
    return true;
  }
  return false;
}

void KivFmwAsyncConnection::RequestClose(KivBasResult result) {
  // The first reason to close is the one that is kept.
  if (IsClosing()) return;
  phase_ = Phase::kCloseRequested;
  close_result_ = result;
  PumpSoon();
}

void KivFmwAsyncConnection::ContinueClosing() {
  if (phase_ == Phase::kCloseRequested) {
    CancelEverything();
    phase_ = Phase::kHandlerTold;
    // A restart is allowed only while OnClosed runs. Reset then puts the phase back to kNew, and
    // the test below leaves before the reopened connection is closed.
    reopen_allowed_ = true;
    handler_->OnClosed(close_result_);
    reopen_allowed_ = false;
    if (phase_ != Phase::kHandlerTold) return;
    // Cancelling has emptied the read lane and Submit refuses new requests by now, so the drain
    // request is at the head, where StartTransfer looks.
    if (!successor_ && ShouldDrain(close_result_) && Succeeded(reads_.requests.PushBack(&drain_request_))) {
      phase_ = Phase::kDraining;
    }
  }
  if (phase_ != Phase::kDraining || !Drain()) Close(close_result_);
}

// False once a read has failed, which is how the peer's leaving shows.
bool KivFmwAsyncConnection::Drain() {
  // Goes round for reads that end at once and stops when one is under way; its end leads back here
  // through Dispatch. What arrives is overwritten in the buffer.
  while (!reads_.in_flight) {
    if (Failed(drain_request_.result)) return false;
    drain_request_.Init(Kind::kRead, drain_buffer_, sizeof(drain_buffer_));
    if (Failed(StartTransfer(reads_))) return false;
  }
  return true;
}

void KivFmwAsyncConnection::Close(KivBasResult result) {
  if (phase_ == Phase::kClosed) return;
  // Removal from the queue below may drop the last other reference.
  const auto self = KivBasShare(this);
  // The phase changes before any callback, so a Close from within OnClosed returns at the test
  // above. The old phase tells whether ContinueClosing has already called OnClosed, which must not
  // happen twice.
  const bool handler_told = std::exchange(phase_, Phase::kClosed) >= Phase::kHandlerTold;
  close_result_ = result;
  if (std::exchange(posted_, false)) dispatcher_->Unpost(*this);
  CancelEverything();
  if (handler_) {
    if (!handler_told) handler_->OnClosed(result);
    handler_->SetConnectionManager(nullptr);
  }
  CloseStream();
  if (KivFmwAsyncRequestQueue* const owner = std::exchange(owner_, nullptr)) (void)owner->Remove(*this);
}

void KivFmwAsyncConnection::CancelEverything() {
  for (Lane* lane : {&reads_, &writes_, &connects_}) {
    if (lane->in_flight) dispatcher_->Unregister(lane->operation.GetCompletionEvent(), *this);
    lane->operation.Abandon();
    lane->in_flight = lane->done_at_once = false;
    // These requests get no OnRequestCompleted; only the cleared flag shows that they are free
    // again.
    for (Request* request : lane->requests) request->pending = false;
    lane->requests.Clear();
  }
  while (!waits_.IsEmpty()) WithdrawWait(*waits_.Back());
}

KivBasResult KivFmwAsyncConnection::Reset(AfterReset after) {
  if (origin_ == Origin::kAccepted) return BAS_E_NOT_SUPPORTED;
  // The post comes before the teardown, so a refused restart leaves the connection as it was.
  if (after == AfterReset::kRestart) KIV_TRY(reopen_allowed_ ? PostSelf() : FMW_E_SHUT_DOWN);
  CancelEverything();
  CloseStream();
  connected_ = false;
  phase_ = Phase::kNew;
  return BAS_OK;
}

void KivFmwAsyncConnection::SetSuccessor(KivFmwAsyncRequestQueue& successor) {
  successor_ = &successor;
  PumpSoon();
}

bool KivFmwAsyncConnection::IsIdle() const {
  // An outstanding post counts as work, because it would still arrive from the old dispatcher
  // after a move.
  return reads_.requests.IsEmpty() && writes_.requests.IsEmpty() && connects_.requests.IsEmpty() && waits_.IsEmpty() &&
         !posted_;
}

// Once the successor has it, the connection belongs to that one's thread.
void KivFmwAsyncConnection::HandOver() {
  KivBasRefPtr<KivFmwAsyncHandler> handler;
  KivBasRefPtr<KivFmwAsyncConnection> self;
  KivFmwAsyncRequestQueue& successor = *std::exchange(successor_, nullptr);
  KivBasResult result = std::exchange(owner_, nullptr)->Take(*this, handler, self);
  // Must be set before Add, since the successor's thread may run Invoke at once and tells a moved
  // connection from a new one by it.
  phase_ = Phase::kMoved;
  if (Succeeded(result)) result = successor.Add(self, handler);
  if (Failed(result)) Close(result);
}
