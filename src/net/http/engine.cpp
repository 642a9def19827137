#include "net/http/engine.h"

#include <algorithm>

#include "net/http/socket_wait.h"

KivBasResult KivFmwHttpEngine::Initialize() {
  KIV_TRY(wake_.Create(KivBasEventReset::kManual));
  return multi_.Create();
}

KivBasResult KivFmwHttpEngine::Submit(CURL* easy, Completion completion, uint32_t timeout_ms) {
  const KivBasCsGuard guard(lock_);
  if (stopped_) return FMW_W_INTERRUPTED;
  if (records_.Contains(easy)) return BAS_E_ALREADY_EXISTS;
  KIV_TRY(EnsureRunning());
  KIV_TRY(last_result_);

  KivBasOwnerPtr<KivFmwTimerEntry> record;
  KIV_TRY(record.Create(timers_, std::move(completion)));
  if (timeout_ms != kInfinite) KIV_TRY(record->timer.Schedule(std::min<uint32_t>(timeout_ms, INT32_MAX), *this, easy));
  KIV_TRY(wake_.Set());
  return records_.Insert(easy, std::move(record));
}

KivBasResult KivFmwHttpEngine::EnsureRunning() {
  if (running_) return BAS_OK;
  // The thread of the last run needs the lock no more.
  KIV_TRY(Wait());
  KIV_TRY(Start());
  running_ = true;
  return BAS_OK;
}

KivBasResult KivFmwHttpEngine::Cancel(CURL* easy) {
  const KivBasCsGuard guard(lock_);
  const auto* record = records_.FindValue(easy);
  if (!record) return FMW_E_NO_ENDPOINT;
  if (!std::exchange((*record)->ended, true)) (*record)->result = FMW_W_INTERRUPTED;
  return wake_.Set();
}

void KivFmwHttpEngine::Stop() {
  KivBasCsGuard guard(lock_);
  stopped_ = true;
  if (running_) (void)wake_.Set();
  guard.Leave();
  (void)Wait();
}

uint32_t KivFmwHttpEngine::Run() {
  KivFmwCurlSocketWait wait;
  KivBasResult result = wait.Start(wake_);
  const KivBasCsGuard guard(lock_);
  if (Succeeded(result)) result = Loop(wait);
  FailAll(result);
  running_ = false;
  return ToUnsigned(result);
}

// Succeeds only when no record is left.
KivBasResult KivFmwHttpEngine::Loop(KivFmwCurlSocketWait& wait) {
  uint32_t slice_ms = 0;
  while (!stopped_) {
    bool idle = false;
    (void)lock_.Leave();
    const KivBasResult driven = Drive(wait, slice_ms, idle);
    (void)lock_.Enter();
    KIV_TRY(driven);
    // A send may have arrived between the end of the wait and the lock.
    if (idle && records_.IsEmpty()) return BAS_OK;

    timers_.UpdateNow();
    NoteFinished();
    KIV_TRY(wake_.Reset());
    while (AdvanceRecords()) continue;
    timers_.RunExpired(KivFmwTimerQueue::Now::kStored);

    const int32_t next_timer_ms = timers_.MillisecondsToNext();
    slice_ms = next_timer_ms == KivFmwTimerQueue::kNoTimer ? kInfinite : next_timer_ms;
    KIV_TRY(multi_.LimitSlice(slice_ms));
  }
  return FMW_W_INTERRUPTED;
}

// Waits for work, and lets libcurl do it.
KivBasResult KivFmwHttpEngine::Drive(KivFmwCurlSocketWait& wait, uint32_t slice_ms, bool& idle) {
  if (added_count_ == 0) {
    const KivBasResult woken = wake_.Wait(idle_ms_);
    idle = woken == BAS_W_TIMEOUT;
    return idle ? BAS_OK : woken;
  }
  if (const KivBasResult waited = wait.Wait(multi_, slice_ms); waited != FMW_W_INTERRUPTED) KIV_TRY(waited);
  return multi_.Perform();
}

void KivFmwHttpEngine::NoteFinished() {
  KivBasResult result = BAS_OK;
  while (CURL* easy = multi_.TakeFinished(result)) {
    if (const auto* record = records_.FindValue(easy)) {
      (*record)->ended = true;
      (*record)->result = result;
    }
  }
}

// Hands new transfers to libcurl. It stops, answering true, at the first completion, which may change the records.
bool KivFmwHttpEngine::AdvanceRecords() {
  for (auto& [easy, record] : records_) {
    if (!record->ended && !record->added) {
      record->result = multi_.Add(easy);
      record->added = Succeeded(record->result);
      record->ended = !record->added;
      if (record->added) ++added_count_;
    }
    if (record->ended) {
      Complete(easy, record->result);
      return true;
    }
  }
  return false;
}

void KivFmwHttpEngine::OnTimer(void* easy) { Complete(easy, BAS_W_TIMEOUT); }

void KivFmwHttpEngine::Complete(CURL* easy, KivBasResult result) {
  const auto position = records_.Find(easy);
  const Completion completion = std::move(position->value->completion);
  const bool added = position->value->added;
  records_.EraseNode(position);
  if (added) {
    multi_.Remove(easy);
    --added_count_;
  }
  (void)lock_.Leave();
  completion(result);
  (void)lock_.Enter();
}

void KivFmwHttpEngine::FailAll(KivBasResult result) {
  last_result_ = result;
  while (!records_.IsEmpty()) Complete(records_.begin()->key, result);
}
