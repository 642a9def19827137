#include "engine/download/progress_monitor.h"

#include "api/events_hub.h"
#include "api/json/event_bodies.h"
#include "api/names.h"
#include "base/sync/timeout.h"
#include "base/sync/wait_set.h"
#include "base/time/system_time.h"
#include "log/trace_failure.h"

namespace {

constexpr uint64_t kTicksBetweenEvents = 300 * 10'000;
constexpr int8_t kComplete = 100;

}  // namespace

int8_t KivSetupDownloadProgressMonitor::Progress::Percent() const {
  if (total == 0) return 0;
  return current < total ? static_cast<int8_t>(uint64_t{current} * kComplete / total) : kComplete;
}

KivSetupDownloadProgressMonitor::~KivSetupDownloadProgressMonitor() {
  if (started_) (void)Stop();
}

KivBasResult KivSetupDownloadProgressMonitor::Start(KivBasStringView name) {
  KIV_TRY(lock_.Initialize());
  KIV_TRY(changed_.Create(KivBasEventReset::kAuto));
  KIV_TRY(name_.Assign(name));
  KIV_TRY(KivBasSyncThread::Start());
  started_ = true;
  return BAS_OK;
}

void KivSetupDownloadProgressMonitor::OnProgress(uint32_t, uint32_t, uint32_t current, uint32_t total,
                                                 uint32_t context) {
  if (!started_) return;
  KivBasCsGuard guard(lock_);
  Table::Iterator entry;
  if (Failed(latest_.FindOrAdd(context, entry))) return;
  entry->value = {current, total};
  (void)changed_.Set();
}

uint32_t KivSetupDownloadProgressMonitor::Run() { return ToUnsigned(Serve()); }

KivBasResult KivSetupDownloadProgressMonitor::Serve() {
  KivBasWaitSet events;
  KIV_TRY(events.Add(stop_event()));
  KIV_TRY(events.Add(changed_));
  for (;;) {
    KivBasWaitHandle* signalled = nullptr;
    KIV_TRY(events.WaitAny(kInfinite, &signalled));
    if (signalled != &changed_) return ReportChanges(Pace::kIgnore);
    KIV_TRY(ReportChanges(Pace::kKeep));
  }
}

KivBasResult KivSetupDownloadProgressMonitor::ReportChanges(Pace pace) {
  Table latest;
  KivBasCsGuard guard(lock_);
  KIV_TRY(latest.Assign(latest_));
  guard.Leave();

  const uint64_t now = KivBasGetSystemTimeAsFileTime();
  for (const auto& [context, progress] : latest) {
    const Progress* reported = reported_.FindValue(context);
    const bool due =
        pace == Pace::kIgnore || progress.Percent() == kComplete || now - last_event_time_ >= kTicksBetweenEvents;
    if (!due || (reported && *reported == progress) || Failed(Broadcast(context, progress))) continue;
    last_event_time_ = now;
    KIV_TRY(reported_.Insert(context, progress));
  }
  return BAS_OK;
}

KivBasResult KivSetupDownloadProgressMonitor::Broadcast(uint32_t context, Progress progress) {
  KivBasString json;
  KIV_TRY_TRACED(logger_, SetupJsonWriteProgress(progress.current, progress.total, progress.Percent(), context, json));
  KIV_TRY_TRACED(logger_, hub_.Broadcast(name_, kEventDownloadProgress, json));
  return BAS_OK;
}
