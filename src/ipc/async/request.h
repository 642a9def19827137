#pragma once

#include <cstdint>
#include <optional>

#include "ipc/async/timer.h"

class KivBasWaitHandle;
class KivFmwAsyncSignal;

// One thing that a protocol handler asks of its connection. The handler owns it, and leaves it and its buffer alone
// while it is pending. It belongs to the dispatcher thread.
struct KivFmwAsyncRequest {
  enum class Kind : uint32_t { kRead = 0, kWrite = 1, kConnect = 2, kWaitHandle = 3, kWaitTime = 6, kWaitSignal = 7 };
  static constexpr int32_t kNoTimeout = -1;

  void Init(Kind new_kind, void* new_buffer = nullptr, uint32_t new_size = 0) {
    kind = new_kind;
    timeout_ms = kNoTimeout;
    buffer = static_cast<uint8_t*>(new_buffer);
    size = new_size;
    any_amount = false;
    done = 0;
    result = BAS_OK;
  }

  bool IsComplete() const { return done == size || (any_amount && done != 0); }

  Kind kind = Kind::kRead;
  int32_t timeout_ms = kNoTimeout;  // Only the three waits have one.
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  bool any_amount = false;
  uint32_t done = 0;
  KivBasWaitHandle* handle = nullptr;
  KivFmwAsyncSignal* signal = nullptr;
  std::optional<KivFmwTimer> timer;
  KivBasResult result = BAS_OK;
  bool pending = false;
};
