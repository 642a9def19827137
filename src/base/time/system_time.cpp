#include "base/time/system_time.h"

#include <bit>

#include "base/native/windows.h"

uint64_t KivBasGetSystemTimeAsFileTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return std::bit_cast<uint64_t>(now);
}
