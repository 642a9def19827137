#pragma once

#include <cstdint>

#include "base/result.h"

// Facts about the machine, all zero until the first base initialisation.
struct KivBasSystemBasics {
  int32_t processor_count = 0;
  uint32_t allocation_granularity = 0;
  uint32_t page_size = 0;
};

// Resolves the optional entry points, seeds the random generator and gathers the OS facts. Every deliverable calls it
// before anything else of the framework, on any thread. Calls are counted; one that fails does not count.
KivBasResult BasFrameworkInit();

// Lowers the count, never below 0. What was gathered stays valid until the module unloads.
void BasFrameworkFinish();

int32_t KivBasInitCount();
const KivBasSystemBasics& KivBasGetSystemBasics();
