#pragma once

// A benchmark compares two things in one run, since the machine's own speed means nothing, least of all under an
// emulator. Other work on the machine comes and goes while it runs, so the two take turns, each as often as the other,
// and their medians are compared, which a sample that the load slowed does not move.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

inline double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const size_t middle = times.size() / 2;
  return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

// A sample repeats a work that takes less until it lasts so long, so that a short work rises above the noise of the
// timer and of the threads that share its core.
inline constexpr double kShortestSample = 0.2;

// The time of one run of the work in one sample of at least kShortestSample, from the number of runs that its first,
// untimed, run gives.
template <typename Work>
class Sampler {
 public:
  explicit Sampler(Work& work) : work_(work) {
    const double once = Seconds(work_);
    runs_ = once >= kShortestSample ? 1 : static_cast<int>(std::ceil(kShortestSample / std::max(once, 1e-6)));
  }

  double Sample() {
    return Seconds([&] {
             for (int run = 0; run < runs_; ++run) work_();
           }) /
           runs_;
  }

 private:
  Work& work_;
  int runs_ = 1;
};

// Runs the two in turn, `rounds` samples of each, and reports their medians. `between` runs before each sample,
// untimed, for what the work leaves behind.
template <typename Ours, typename Yardstick, typename Between = void (*)()>
void Compare(
    const char* what, double target, Ours&& ours, Yardstick&& yardstick, int rounds = 7, Between between = [] {}) {
  Sampler our_sampler(ours);
  Sampler yardstick_sampler(yardstick);
  std::vector<double> our_times, yardstick_times;
  while (rounds-- > 0) {
    between();
    our_times.push_back(our_sampler.Sample());
    between();
    yardstick_times.push_back(yardstick_sampler.Sample());
  }
  Report(what, Median(our_times), Median(yardstick_times), target);
}

// The time of work that failed is no figure.
inline void Require(KivBasResult result) {
  if (Failed(result)) exit(ToSigned(result));
}
