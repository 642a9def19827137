#pragma once

#include "base/containers/tree.h"
#include "base/object/callable.h"
#include "base/sync/critical_section.h"
#include "base/sync/thread.h"
#include "ipc/async/timer.h"
#include "net/http/curl.h"

class KivFmwCurlSocketWait;

// Runs a session's asynchronous transfers on one thread, which starts with the first of them and ends after a while
// without any. Any thread may call it.
class KivFmwHttpEngine final : private KivBasSyncThread, private KivFmwTimerHandler {
 public:
  // Runs on the engine's thread without the lock, after the engine has let go of the easy handle.
  using Completion = KivBasCallable<void(KivBasResult)>;

  static constexpr uint32_t kIdleMs = 60'000;

  explicit KivFmwHttpEngine(KivBasCriticalSection& lock, uint32_t idle_ms = kIdleMs) : lock_(lock), idle_ms_(idle_ms) {}
  ~KivFmwHttpEngine() override { Stop(); }

  KivBasResult Initialize();

  // After a success the completion is called exactly once. A failure of the loop is repeated here until the engine has
  // been idle.
  KivBasResult Submit(CURL* easy, Completion completion, uint32_t timeout_ms);
  // FMW_E_NO_ENDPOINT when the transfer is not, or no longer, the engine's.
  KivBasResult Cancel(CURL* easy);
  // Completes what is unfinished with FMW_W_INTERRUPTED, refuses further work and waits for the thread.
  void Stop();

 private:
  struct KivFmwTimerEntry {
    KivFmwTimerEntry(KivFmwTimerQueue& timers, Completion on_end) : completion(std::move(on_end)), timer(timers) {}

    Completion completion;
    KivFmwTimer timer;
    bool added = false;
    bool ended = false;
    KivBasResult result = BAS_OK;
  };

  uint32_t Run() override;
  KivBasResult Drive(KivFmwCurlSocketWait& wait, uint32_t slice_ms, bool& idle);

  // These are called with the lock held.
  KivBasResult Loop(KivFmwCurlSocketWait& wait);
  KivBasResult EnsureRunning();
  void NoteFinished();
  bool AdvanceRecords();
  void OnTimer(void* easy) override;
  void Complete(CURL* easy, KivBasResult result);
  void FailAll(KivBasResult result);

  KivBasCriticalSection& lock_;
  const uint32_t idle_ms_;
  KivFmwCurlMulti multi_;
  KivBasEvent wake_;
  KivFmwTimerQueue timers_;
  KivBasMap<CURL*, KivBasOwnerPtr<KivFmwTimerEntry>> records_;
  uint32_t added_count_ = 0;
  KivBasResult last_result_ = BAS_OK;
  bool running_ = false;
  bool stopped_ = false;
};
