#pragma once

// A benchmark compares two things in one run, since the machine's own speed means nothing, least of all under an
// emulator.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/result.h"

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void Report(const char* what, double ours, double yardstick, double target) {
  const double ratio = ours / yardstick;
  printf("%-56s %9.1f ms / %9.1f ms = %5.2f  (target %.2f%s)\n", what, ours * 1000, yardstick * 1000, ratio, target,
         ratio <= target ? "" : ", missed");
  fflush(stdout);
}

// Runs the two in turn and reports the best time of each, which is the one that other load disturbed least.
template <typename Ours, typename Yardstick>
void Compare(const char* what, double target, Ours&& ours, Yardstick&& yardstick, int rounds = 5) {
  double best_ours = Seconds(ours);
  double best_yardstick = Seconds(yardstick);
  while (--rounds > 0) {
    best_ours = std::min(best_ours, Seconds(ours));
    best_yardstick = std::min(best_yardstick, Seconds(yardstick));
  }
  Report(what, best_ours, best_yardstick, target);
}

// The time of work that failed is no figure.
inline void Require(KivBasResult result) {
  if (Failed(result)) exit(ToSigned(result));
}
