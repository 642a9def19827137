#pragma once

// Times of two works compared in one run, since the machine's own speed means nothing, least of all under an
// emulator. Other work on the machine comes and goes meanwhile, so the two take turns, each as often as the other, and
// their medians are compared, which a sample that the load slowed does not move. Tests take the growth of a work with
// its input this way, and bench/support/measure.h reports benchmarks.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

struct MedianTimes {
  double first = 0;
  double second = 0;
};

// Runs the two in turn, `rounds` samples of each, and gives their medians. `between` runs before each sample, untimed,
// for what the work leaves behind.
template <typename First, typename Second, typename Between = void (*)()>
MedianTimes MediansInTurns(
    First& first, Second& second, int rounds, Between between = [] {}) {
  Sampler first_sampler(first);
  Sampler second_sampler(second);
  std::vector<double> first_times, second_times;
  while (rounds-- > 0) {
    between();
    first_times.push_back(first_sampler.Sample());
    between();
    second_times.push_back(second_sampler.Sample());
  }
  return {Median(first_times), Median(second_times)};
}

// How time grows with the input, as the ratio of two sizes. Work in proportion to its input takes about the ratio of
// the sizes; work done for each pair of items, its square. The larger input is kGrowthSizeRatio times the smaller one,
// and linear work stays below kLinearGrowthBound: half what work for each pair takes, and twice what linear work does.
inline constexpr double kGrowthSizeRatio = 4;
inline constexpr double kLinearGrowthBound = 8;
inline constexpr int kGrowthRounds = 5;

template <typename Smaller, typename Larger>
MedianTimes TimesAtTwoSizes(Smaller&& smaller, Larger&& larger) {
  return MediansInTurns(smaller, larger, kGrowthRounds);
}

template <typename Smaller, typename Larger>
double TimeGrowth(Smaller&& smaller, Larger&& larger) {
  const MedianTimes times = TimesAtTwoSizes(smaller, larger);
  return times.second / times.first;
}
