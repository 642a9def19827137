#include "engine/download/progress_monitor.h"

#include <string>
#include <vector>

#include "api/events_hub.h"
#include "base/sync/critical_section.h"
#include "base/sync/timeout.h"
#include "tests/support/results.h"

namespace {

constexpr uint32_t kLongestWaitMs = 60'000;

// Notes each event with its source in front.
class RecordingHub final : public KivSetupApiEvents {
 public:
  KivBasResult Broadcast(KivBasStringView source, KivBasStringView name, KivBasStringView json) override {
    KivBasCsGuard guard(lock_);
    events_.push_back(std::wstring(source.Data(), source.Length()) + L" " + std::wstring(name.Data(), name.Length()) +
                      L" " + std::wstring(json.Data(), json.Length()));
    return BAS_OK;
  }

  std::vector<std::wstring> Events() {
    KivBasCsGuard guard(lock_);
    return events_;
  }

  // The events once there are that many, or what came within the limit.
  std::vector<std::wstring> AwaitEvents(size_t count) {
    for (uint32_t waited = 0; Events().size() < count && waited < kLongestWaitMs; ++waited) BasSleep(1);
    return Events();
  }

 private:
  KivBasCriticalSection lock_;
  std::vector<std::wstring> events_;
};

std::wstring Event(uint32_t context, uint32_t current, uint32_t total, int progress) {
  return L"tool download_progress {\"context\":" + std::to_wstring(context) + L",\"current_bytes\":" +
         std::to_wstring(current) + L",\"data_version\":1,\"progress\":" + std::to_wstring(progress) +
         L",\"total_bytes\":" + std::to_wstring(total) + L"}";
}

TEST(ProgressMonitor, ReportsNewFiguresOnceAndWhatIsLeftAtItsEnd) {
  KivBasRefPtr<RecordingHub> hub;
  ASSERT_OK(hub.Create());
  {
    KivSetupDownloadProgressMonitor monitor(*hub, KivNamedLogger(L".TEST"));
    monitor.OnProgress(0, 0, 1, 2, 3);  // Before its start.
    ASSERT_OK(monitor.Start(L"tool"));

    // The first figures go at once. Their product with 100 does not fit 32 bits.
    monitor.OnProgress(0, 0, 60'000'000, 100'000'000, 7);
    EXPECT_EQ(hub->AwaitEvents(1), (std::vector{Event(7, 60'000'000, 100'000'000, 60)}));

    // The same figures again are no news; a download that is complete is told at once.
    monitor.OnProgress(0, 0, 60'000'000, 100'000'000, 7);
    monitor.OnProgress(0, 0, 5, 5, 8);
    EXPECT_EQ(hub->AwaitEvents(2).back(), Event(8, 5, 5, 100));

    // These may come too soon after that to be told before the end.
    monitor.OnProgress(0, 0, 1, 10, 9);
  }
  EXPECT_EQ(hub->Events(),
            (std::vector{Event(7, 60'000'000, 100'000'000, 60), Event(8, 5, 5, 100), Event(9, 1, 10, 10)}));
}

}  // namespace
