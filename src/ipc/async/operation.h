#pragma once

#include <atomic>

#include "base/native/ntdll.h"
#include "base/streams/stream.h"
#include "base/sync/event.h"
#include "ipc/results.h"

// One overlapped call on a file, pipe or socket, and then the next. It belongs to the thread that makes the calls;
// only Cancel may come from another. A call that is still pending when it ends is cancelled and waited for.
class KivFmwAsyncOperation final : public KivBasStreamOperation {
 public:
  // With kAll, a transfer of nothing means that the data has ended.
  enum class Want { kAny, kAll };

  KivFmwAsyncOperation() = default;
  KivFmwAsyncOperation(const KivFmwAsyncOperation&) = delete;
  KivFmwAsyncOperation& operator=(const KivFmwAsyncOperation&) = delete;
  ~KivFmwAsyncOperation() { Abandon(); }

  // Prepare is Reset for an operation that may not have its events yet.
  KivBasResult Prepare(HANDLE file, Want want = Want::kAny);
  KivBasResult Reset(HANDLE file, Want want);

  // Makes one system call, which is given the event and the status block and answers its status.
  template <typename Call>
  NTSTATUS Issue(uint32_t done_before, Call call) {
    Begin(done_before);
    return Record(call(overlapped_.hEvent, &io_status_));
  }
  // The same status block and event, for a call that takes them in this form.
  OVERLAPPED& Overlapped() { return overlapped_; }

  // Cancel and either extra event cancel the call: FMW_S_CANCELLED, unless it was complete by then.
  KivBasResult Wait(uint32_t timeout_ms, const KivBasWaitHandle* first_extra = nullptr,
                    const KivBasWaitHandle* second_extra = nullptr);
  KivBasResult Cancel();
  // Returns once the system has let go of the buffer.
  void Abandon();

  // Both answer FMW_E_IO_INCOMPLETE while the call is pending.
  KivBasResult GetStatus() const;
  KivBasResult GetResult(uint32_t& bytes) const;

  KivBasEvent& GetCompletionEvent() { return completion_; }

 private:
  NTSTATUS Status() const;
  void Begin(uint32_t done_before);
  NTSTATUS Record(NTSTATUS status);
  KivBasResult CancelCall(KivBasResult reason);

  union {
    OVERLAPPED overlapped_{};
    IO_STATUS_BLOCK io_status_;
  };
  KivBasEvent completion_;
  KivBasEvent cancel_;
  HANDLE file_ = nullptr;
  Want want_ = Want::kAny;
  uint32_t done_before_ = 0;
  bool begun_ = false;
  bool went_pending_ = false;
  std::atomic<bool> cancel_requested_ = false;
  KivBasResult cancel_reason_ = FMW_E_CANCELLED;
};
