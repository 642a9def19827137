#pragma once

#include <cstdint>

#include "base/native/windows.h"

// Time-outs are milliseconds; this one means without limit.
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// The relative interval that a native wait takes: `storage` filled in, or null for kInfinite.
inline const LARGE_INTEGER* BasMsToNtInterval(uint32_t milliseconds, LARGE_INTEGER& storage) {
  constexpr int64_t kTicksPerMillisecond = 10'000;
  if (milliseconds == kInfinite) return nullptr;
  storage.QuadPart = -(milliseconds * kTicksPerMillisecond);
  return &storage;
}

// Zero gives up the rest of the time slice.
void BasSleep(uint32_t milliseconds);
