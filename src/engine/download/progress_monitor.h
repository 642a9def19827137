#pragma once

#include "base/containers/tree.h"
#include "base/sync/critical_section.h"
#include "base/sync/thread.h"
#include "base/text/string.h"
#include "log/trace.h"
#include "net/http/callbacks.h"

class KivSetupApiEvents;

// Turns a transfer's progress into "download_progress" events, at most one every 300 ms, on a thread of its own so that
// no listener slows the transfer. Its end reports what is still unreported.
class KivSetupDownloadProgressMonitor final : public KivFmwHttpProgressSink, private KivBasSyncThread {
 public:
  KivSetupDownloadProgressMonitor(KivSetupApiEvents& hub, KivNamedLogger logger) : hub_(hub), logger_(logger) {}
  ~KivSetupDownloadProgressMonitor() override;

  // The name is the events' source.
  KivBasResult Start(KivBasStringView name);

  // Any thread. A total of 0 is unknown.
  void OnProgress(uint32_t uploaded, uint32_t upload_total, uint32_t current, uint32_t total,
                  uint32_t context) override;

 private:
  struct Progress {
    bool operator==(const Progress&) const = default;
    int8_t Percent() const;

    uint32_t current = 0;
    uint32_t total = 0;
  };
  using Table = KivBasMap<uint32_t, Progress>;
  enum class Pace { kKeep, kIgnore };

  uint32_t Run() override;
  KivBasResult Serve();
  KivBasResult ReportChanges(Pace pace);
  KivBasResult Broadcast(uint32_t context, Progress progress);

  KivSetupApiEvents& hub_;
  const KivNamedLogger logger_;
  KivBasString name_;
  std::atomic<bool> started_ = false;
  KivBasEvent changed_;
  KivBasCriticalSection lock_;
  Table latest_;

  // The thread's own.
  Table reported_;
  uint64_t last_event_time_ = 0;
};
