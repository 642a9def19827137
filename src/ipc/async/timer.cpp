/*
 * Runs one-shot timers from a set ordered by due time, so that the next one is at the front.
 * Schedule inserts an entry, Reset takes it out, and RunDue removes each due entry and calls its
 * handler.
 */
#include "ipc/async/timer.h"

#include <algorithm>

namespace {

constexpr uint64_t kTicksPerMillisecond = 10'000;

}  // namespace

KivBasResult KivFmwTimer::Schedule(int32_t delay_ms, KivFmwTimerHandler& handler, void* argument) {
  if (scheduled_) return BAS_W_STILL_ACTIVE;
  if (delay_ms < 0) return BAS_E_INVALIDARG;
  handler_ = &handler;
  argument_ = argument;
  // A delay of 250 ms adds 2'500'000 ticks. The product is unsigned, so a negative delay would
  // become a huge one if it got this far.
  due_ = queue_.CurrentTime() + delay_ms * kTicksPerMillisecond;
  KIV_TRY(queue_.timers_.Insert(KivFmwTimerQueue::Entry{due_, this}));
  scheduled_ = true;
  return BAS_OK;
}

void KivFmwTimer::Reset() {
  if (std::exchange(scheduled_, false)) queue_.Cancel(*this);
}

bool KivFmwTimerQueue::Entry::operator<(const Entry& other) const {
  if (due != other.due) return due < other.due;
  // The address breaks ties, so two timers due at the same tick both fit in the set.
  return reinterpret_cast<uintptr_t>(timer) < reinterpret_cast<uintptr_t>(other.timer);
}

void KivFmwTimerQueue::Cancel(KivFmwTimer& timer) { (void)timers_.EraseKey(Entry{timer.due_, &timer}); }

int32_t KivFmwTimerQueue::MillisecondsToNext() {
  const uint64_t now = CurrentTime();
  if (timers_.IsEmpty()) return kNoTimer;
  const uint64_t due = timers_.begin()->due;
  // Rounds down: 25'000 ticks left give 2 ms, and an overdue timer gives 0.
  return static_cast<int32_t>((std::max(due, now) - now) / kTicksPerMillisecond);
}

uint64_t KivFmwTimerQueue::CurrentTime() {
  const uint64_t raw = clock_();
  // If the clock goes from 1000 back to 400, offset_ grows by 600 and the result is still 1000; a
  // later reading of 500 gives 1100.
  if (raw < last_raw_) offset_ += last_raw_ - raw;
  last_raw_ = raw;
  return raw + offset_;
}

void KivFmwTimerQueue::RunExpired(Now now, KivFmwUnlocker* unlocker) {
  if (now == Now::kStored) {
    RunDue(stored_now_, unlocker);
    return;
  }
  while (RunDue(CurrentTime(), unlocker)) continue;
}

bool KivFmwTimerQueue::RunDue(uint64_t now, KivFmwUnlocker* unlocker) {
  bool any_ran = false;
  while (!timers_.IsEmpty() && timers_.begin()->due <= now) {
    KivFmwTimer& timer = *timers_.begin()->timer;
    // The entry goes first because the callback may destroy the timer, which is not touched
    // afterwards. scheduled_ stays true, so the callback must call Reset before it schedules the
    // same timer again.
    Cancel(timer);
    timer.handler_->OnTimer(timer.argument_);
    if (unlocker) unlocker->Unlock();
    any_ran = true;
  }
  return any_ran;
}
