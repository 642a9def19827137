#pragma once

#include <cstdint>

// The present moment in UTC, in the 100-nanosecond units of a FILETIME.
uint64_t KivBasGetSystemTimeAsFileTime();
