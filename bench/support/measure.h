#pragma once

// A benchmark compares two things in one run, since the machine's own speed means nothing, least of all under an
// emulator.

#include <cstdio>
#include <cstdlib>

#include "base/result.h"
#include "tests/support/growth.h"

inline void Report(const char* what, double ours, double yardstick, double target) {
  const double ratio = ours / yardstick;
  printf("%-56s %9.1f ms / %9.1f ms = %5.2f  (target %.2f%s)\n", what, ours * 1000, yardstick * 1000, ratio, target,
         ratio <= target ? "" : ", missed");
  fflush(stdout);
}

// Reports the best time of each of the two, run in turn.
template <typename Ours, typename Yardstick>
void Compare(const char* what, double target, Ours&& ours, Yardstick&& yardstick, int rounds = 5) {
  const BestTimes best = BestTimesInTurns(ours, yardstick, rounds);
  Report(what, best.first, best.second, target);
}

// The time of work that failed is no figure.
inline void Require(KivBasResult result) {
  if (Failed(result)) exit(ToSigned(result));
}
