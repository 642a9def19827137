#pragma once

// A benchmark compares two things in one run, as tests/support/timing.h takes them, and prints the ratio beside its
// target.

#include <cstdio>
#include <cstdlib>

#include "base/result.h"
#include "tests/support/timing.h"

inline void Report(const char* what, double ours, double yardstick, double target) {
  const double ratio = ours / yardstick;
  printf("%-56s %9.1f ms / %9.1f ms = %5.2f  (target %.2f%s)\n", what, ours * 1000, yardstick * 1000, ratio, target,
         ratio <= target ? "" : ", missed");
  fflush(stdout);
}

// Reports the medians of the two, run in turn; see MediansInTurns.
template <typename Ours, typename Yardstick, typename Between = void (*)()>
void Compare(
    const char* what, double target, Ours&& ours, Yardstick&& yardstick, int rounds = 7, Between between = [] {}) {
  const MedianTimes times = MediansInTurns(ours, yardstick, rounds, between);
  Report(what, times.first, times.second, target);
}

// The time of work that failed is no figure.
inline void Require(KivBasResult result) {
  if (Failed(result)) exit(ToSigned(result));
}
