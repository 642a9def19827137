#include "ipc/async/operation.h"

#include "base/native/nt_api.h"
#include "base/native/ntdll_files.h"
#include "base/sync/timeout.h"

KivBasResult KivFmwAsyncOperation::Prepare(HANDLE file, Want want) {
  if (completion_.IsEmpty()) KIV_TRY(completion_.Create(KivBasEventReset::kManual));
  if (cancel_.IsEmpty()) KIV_TRY(cancel_.Create(KivBasEventReset::kManual));
  return Reset(file, want);
}

// The system resets the completion event itself when it starts a call.
KivBasResult KivFmwAsyncOperation::Reset(HANDLE file, Want want) {
  Abandon();
  if (cancel_requested_.exchange(false)) KIV_TRY(cancel_.Reset());
  overlapped_ = {};
  overlapped_.hEvent = completion_.GetOrInvalid();
  file_ = file;
  want_ = want;
  done_before_ = 0;
  begun_ = went_pending_ = false;
  cancel_reason_ = FMW_E_CANCELLED;
  return BAS_OK;
}

NTSTATUS KivFmwAsyncOperation::Status() const {
  return static_cast<NTSTATUS>(__atomic_load_n(&overlapped_.Internal, __ATOMIC_ACQUIRE));
}

void KivFmwAsyncOperation::Begin(uint32_t done_before) {
  overlapped_.Internal = STATUS_PENDING;
  done_before_ = done_before;
  begun_ = true;
}

// A call that fails at once writes no status block.
NTSTATUS KivFmwAsyncOperation::Record(NTSTATUS status) {
  went_pending_ = status == STATUS_PENDING;
  if (!went_pending_) overlapped_.Internal = static_cast<ULONG_PTR>(status);
  return status;
}

KivBasResult KivFmwAsyncOperation::Wait(uint32_t timeout_ms, const KivBasWaitHandle* first_extra,
                                        const KivBasWaitHandle* second_extra) {
  if (!went_pending_) return BAS_OK;

  HANDLE handles[4] = {completion_.GetOrInvalid(), cancel_.GetOrInvalid()};
  KivBasResult reasons[4] = {BAS_OK, FMW_W_CANCELLED};
  ULONG count = 2;
  const auto add = [&](const KivBasWaitHandle* extra, KivBasResult reason) {
    if (!extra) return;
    handles[count] = extra->Resolve().GetOrInvalid();
    reasons[count++] = reason;
  };
  add(first_extra, FMW_W_CANCELLED_BY_FIRST_EVENT);
  add(second_extra, FMW_W_CANCELLED_BY_SECOND_EVENT);

  LARGE_INTEGER interval;
  const NTSTATUS status =
      ZwWaitForMultipleObjects(count, handles, WaitAnyObject, FALSE, BasMsToNtInterval(timeout_ms, interval));
  if (status == STATUS_TIMEOUT) return BAS_W_TIMEOUT;
  if (!NtSuccess(status) || status == STATUS_WAIT_0) return NtResult(status);
  return CancelCall(reasons[status % STATUS_ABANDONED_WAIT_0]);
}

KivBasResult KivFmwAsyncOperation::CancelCall(KivBasResult reason) {
  IO_STATUS_BLOCK cancel_status{};
  if (const auto cancel_one = BasNtApi().ZwCancelIoFileEx) {
    cancel_one(file_, &io_status_, &cancel_status);
  } else {
    ZwCancelIoFile(file_, &cancel_status);
  }
  KIV_TRY(completion_.Wait(kInfinite));
  if (Status() != STATUS_CANCELLED) return BAS_OK;
  cancel_reason_ = reason;
  return FMW_S_CANCELLED;
}

KivBasResult KivFmwAsyncOperation::Cancel() {
  KIV_TRY(cancel_.Set());
  cancel_requested_ = true;
  return BAS_OK;
}

void KivFmwAsyncOperation::Abandon() {
  if (Status() == STATUS_PENDING) (void)CancelCall(FMW_W_CANCELLED);
}

KivBasResult KivFmwAsyncOperation::GetStatus() const {
  if (cancel_requested_ && !begun_) return FMW_W_CANCELLED;
  const NTSTATUS status = Status();
  return status == STATUS_PENDING ? FMW_E_IO_INCOMPLETE : NtResult(status);
}

KivBasResult KivFmwAsyncOperation::GetResult(uint32_t& bytes) const {
  bytes = 0;
  if (Status() == STATUS_CANCELLED) return cancel_reason_;
  KIV_TRY(GetStatus());
  bytes = done_before_ + overlapped_.InternalHigh;
  if (want_ == Want::kAny || overlapped_.InternalHigh != 0) return BAS_OK;
  return bytes != 0 ? BAS_S_PARTIAL_DATA : BAS_E_END_OF_DATA;
}
