#include "base/sync/parallel.h"

#include <algorithm>
#include <array>

#include "base/sync/thread.h"

namespace {

class TaskThread final : public KivBasSyncThread {
 public:
  void Set(void (*call)(void*), void* context) {
    call_ = call;
    context_ = context;
  }

 private:
  uint32_t Run() override {
    call_(context_);
    return 0;
  }

  void (*call_)(void*) = nullptr;
  void* context_ = nullptr;
};

}  // namespace

void KivBasParallelRun::RunErased(uint32_t threads, void (*call)(void*), void* context) {
  std::array<TaskThread, kMostThreads - 1> others;
  const uint32_t other_count = std::clamp<uint32_t>(threads, 1, kMostThreads) - 1;
  uint32_t started = 0;
  for (; started < other_count; ++started) {
    others[started].Set(call, context);
    if (Failed(others[started].Start())) break;
  }
  call(context);
  for (uint32_t index = 0; index < started; ++index) (void)others[index].Wait();
}
