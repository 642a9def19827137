#pragma once

#include "base/object/ref_ptr.h"
#include "ipc/async/dispatcher.h"
#include "ipc/async/operation.h"
#include "ipc/async/request.h"
#include "ipc/async/stream_extension.h"

class KivFmwAsyncConnection;
class KivFmwAsyncRequestQueue;

// The protocol spoken over a connection. It is called on the dispatcher thread, and never from inside Submit.
class KivFmwAsyncHandler : public KivBasRefObject {
 public:
  // The first call brings no request.
  virtual void OnRequestCompleted(KivFmwAsyncRequest* request) = 0;
  // Takes the place of the first call when the connection comes from another owner.
  virtual void HandleConnectionManagerChange() = 0;
  // Called once. The requests that were still pending are not reported.
  virtual void OnClosed(KivBasResult result) = 0;
  virtual void SetConnectionManager(KivFmwAsyncConnection* manager) = 0;
};

// Carries out one handler's requests on one stream, with at most one read and one write in flight. The request queue
// that it is added to keeps it until it has closed. From then on only that queue's dispatcher thread may call it.
class KivFmwAsyncConnection : public KivBasRefObject,
                              private KivFmwAsyncCallback,
                              private KivFmwWaitHandler,
                              private KivFmwTimerHandler,
                              private KivFmwSignalHandler {
 public:
  // BAS_E_END_OF_DATA once it is closing.
  KivBasResult Submit(KivFmwAsyncRequest& request);
  // Moves the connection to another queue, and so perhaps to another thread, as soon as no request is pending.
  void SetSuccessor(KivFmwAsyncRequestQueue& successor);
  // The handler's way to close: it takes effect when the handler has returned.
  void RequestClose(KivBasResult result);
  // Everybody else's way, which waits for nothing.
  void Close(KivBasResult result);

  // Makes a connection that can be reopened new again. kRestart also starts it, and is allowed only inside OnClosed.
  enum class AfterReset { kStayIdle, kRestart };
  KivBasResult Reset(AfterReset after);

  virtual KivBasStream& Stream() = 0;
  virtual KivFmwStreamExtension& Extension() = 0;

 protected:
  // One that is born connected cannot be reopened.
  enum class Origin { kAccepted, kOutgoing };

  explicit KivFmwAsyncConnection(Origin origin) : origin_(origin), connected_(origin == Origin::kAccepted) {}

  // May answer FMW_S_PENDING and complete through the operation.
  virtual KivBasResult Connect(KivFmwAsyncOperation& /*operation*/) { return BAS_E_INVALID_OPERATION; }
  // Whether to read and discard until the peer has closed its end, so that it gets all that was written.
  virtual bool ShouldDrain(KivBasResult /*result*/) { return false; }
  virtual void CloseStream() {}

 private:
  friend class KivFmwAsyncRequestQueue;

  using Request = KivFmwAsyncRequest;
  enum class Phase { kNew, kMoved, kWorking, kCloseRequested, kHandlerTold, kDraining, kClosed };

  // The requests of one kind of transfer, of which the first is being served.
  struct Lane {
    bool CanStart() const { return !requests.IsEmpty() && !in_flight && !done_at_once; }

    KivBasPtrVector<Request> requests;
    KivFmwAsyncOperation operation;
    bool in_flight = false;
    bool done_at_once = false;
  };

  KivBasResult Attach(KivFmwAsyncRequestQueue& owner, KivBasRefPtr<KivFmwAsyncHandler> handler);
  KivBasResult PostSelf();
  void PumpSoon();

  void Invoke() override;
  void OnSignalled(KivBasWaitHandle& object) override;
  void OnTimer(void* request) override;
  void OnSignal(KivFmwAsyncSignal& signal) override;

  KivBasResult SubmitTransfer(Lane& lane, Request& request);
  KivBasResult StartTransfer(Lane& lane);
  KivBasResult IssueTransfer(Request& request, KivFmwAsyncOperation& operation);
  void OnTransferEnded(Lane& lane);
  void CompleteTransfer(Lane& lane);

  KivBasResult SubmitWait(Request& request);
  void WithdrawWait(Request& request);
  void CompleteWait(Request& request, KivBasResult result);

  template <typename Event>
  void Dispatch(Event event);
  bool Step();
  void ContinueClosing();
  bool Drain();
  void CancelEverything();
  void HandOver();

  bool IsClosing() const { return phase_ >= Phase::kCloseRequested; }
  bool IsIdle() const;

  const Origin origin_;
  bool connected_;
  Phase phase_ = Phase::kNew;
  KivBasResult close_result_ = BAS_OK;
  bool posted_ = false;
  bool dispatching_ = false;
  bool reopen_allowed_ = false;

  KivBasRefPtr<KivFmwAsyncHandler> handler_;
  KivFmwAsyncRequestQueue* owner_ = nullptr;
  KivFmwAsyncRequestQueue* successor_ = nullptr;
  KivFmwAsyncDispatcher* dispatcher_ = nullptr;

  Lane reads_;
  Lane writes_;
  Lane connects_;
  KivBasPtrVector<Request> waits_;
  Request drain_request_;
  uint8_t drain_buffer_[1024];
};
