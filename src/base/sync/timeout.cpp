#include "base/sync/timeout.h"

#include <limits>

#include "base/native/ntdll.h"

void BasSleep(uint32_t milliseconds) {
  // Unlike the waits, the delay takes no null interval: "for ever" is the longest relative one.
  LARGE_INTEGER interval{.QuadPart = std::numeric_limits<int64_t>::min()};
  BasMsToNtInterval(milliseconds, interval);
  ZwDelayExecution(FALSE, &interval);
}
