#pragma once

#include <cstdint>

#include "base/containers/tree.h"
#include "base/result.h"
#include "base/time/system_time.h"

class KivFmwTimerQueue;

class KivFmwTimerHandler {
 public:
  virtual void OnTimer(void* argument) = 0;

 protected:
  ~KivFmwTimerHandler() = default;
};

// Lets go of a lock that a callback has taken.
class KivFmwUnlocker {
 public:
  virtual void Unlock() = 0;

 protected:
  ~KivFmwUnlocker() = default;
};

// A one-shot timer. Its queue outlives it, and it is used under the same thread or lock as that queue. Its callback
// may destroy it.
class KivFmwTimer {
 public:
  explicit KivFmwTimer(KivFmwTimerQueue& queue, uint32_t tag = 0) : queue_(queue), tag_(tag) {}
  KivFmwTimer(const KivFmwTimer&) = delete;
  KivFmwTimer& operator=(const KivFmwTimer&) = delete;
  ~KivFmwTimer() { Reset(); }

  // BAS_W_STILL_ACTIVE when it was scheduled before, whether it has run or not, until Reset is called.
  KivBasResult Schedule(int32_t delay_ms, KivFmwTimerHandler& handler, void* argument);
  // Cancels the timer and lets it be scheduled again.
  void Reset();

  uint32_t Tag() const { return tag_; }

 private:
  friend class KivFmwTimerQueue;

  KivFmwTimerQueue& queue_;
  uint32_t tag_;
  KivFmwTimerHandler* handler_ = nullptr;
  void* argument_ = nullptr;
  uint64_t due_ = 0;
  bool scheduled_ = false;
};

// The timers of one thread, on a clock that follows the system time forwards but never backwards. Times are in units
// of 100 ns. It has no lock: its owner's thread uses it, or others under the owner's lock.
class KivFmwTimerQueue {
 public:
  using Clock = uint64_t (*)();
  enum class Now { kStored, kFresh };
  static constexpr int32_t kNoTimer = -1;

  explicit KivFmwTimerQueue(Clock clock = KivBasGetSystemTimeAsFileTime) : clock_(clock) {}

  void Cancel(KivFmwTimer& timer);
  int32_t MillisecondsToNext();
  uint64_t CurrentTime();
  void UpdateNow() { stored_now_ = CurrentTime(); }
  // kStored runs what was due at the last UpdateNow; kFresh also what becomes due while the callbacks run.
  void RunExpired(Now now, KivFmwUnlocker* unlocker = nullptr);

 private:
  friend class KivFmwTimer;

  struct Entry {
    bool operator==(const Entry&) const = default;
    bool operator<(const Entry& other) const;

    uint64_t due = 0;
    KivFmwTimer* timer = nullptr;
  };

  bool RunDue(uint64_t now, KivFmwUnlocker* unlocker);

  Clock clock_;
  uint64_t offset_ = 0;
  uint64_t last_raw_ = 0;
  uint64_t stored_now_ = 0;
  KivBasSet<Entry> timers_;
};
