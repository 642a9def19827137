#pragma once

#include <atomic>

#include "base/containers/tree.h"
#include "base/native/nt_api.h"
#include "base/sync/critical_section.h"
#include "base/text/string.h"
#include "log/files/compression_queue.h"

// The log's periodic maintenance. It has no thread: logging calls drive it. The hierarchy owns it, and any thread may
// call it.
class KivLogAsyncHandler {
 public:
  using Reload = void (*)(void* argument);
  using TickCount = uint32_t (*)();

  static constexpr uint32_t kDefaultQueueLimit = 0x2000000;

  KivLogAsyncHandler(Reload reload, void* argument, TickCount tick_count = BasTickCount)
      : reload_(reload), argument_(argument), tick_count_(tick_count), last_tick_(tick_count()) {}

  // Polls the compressions and reloads when a second has passed since the last time, unless another thread is at it.
  void Tick();

  KivBasResult RegisterLogFile(KivBasStringView path);
  KivBasResult WatchFolder(KivBasStringView folder);

  // The limit is only kept: every record is written by the thread that logs it.
  void SetQueueLimit(uint32_t limit);
  uint32_t GetQueueLimit() const { return queue_limit_; }

 private:
  const Reload reload_;
  void* const argument_;
  const TickCount tick_count_;
  std::atomic<bool> busy_ = false;
  uint32_t last_tick_;  // Belongs to the thread that set busy_.
  std::atomic<uint32_t> queue_limit_ = kDefaultQueueLimit;
  LogCompressionQueue compressions_;

  KivBasCriticalSection lock_;
  KivBasSet<KivBasString> watched_folders_;
};
