#pragma once

// Times of two works compared in one run, since the machine's own speed means nothing, least of all under an
// emulator. Other work on the machine comes and goes meanwhile, so the two take turns, each as often as the other, and
// their medians are compared, which a sample that the load slowed does not move. Tests take the growth of a work with
// its input this way, and bench/support/measure.h reports benchmarks.

#include <windows.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time that this process has had so far, in user and kernel mode, all its threads together.
inline double ProcessorSeconds() {
  constexpr double kTicksPerSecond = 1e7;
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) std::exit(1);
  return (std::bit_cast<uint64_t>(kernel) + std::bit_cast<uint64_t>(user)) / kTicksPerSecond;
}

// What a sample counts: the time on the clock, which also holds what a work waits for, such as a disk; or the
// processor time, which does not grow while the work waits for a core that other programs hold. On a machine whose
// cores are all busy, that wait can double one sample against the next, so work that only computes is timed by the
// processor.
enum class Timing { kClock, kProcessor };

template <typename Work>
double TimeOf(Work&& work, Timing timing) {
  if (timing == Timing::kClock) return Seconds(work);
  const double before = ProcessorSeconds();
  work();
  return ProcessorSeconds() - before;
}

inline double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const size_t middle = times.size() / 2;
  return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

// A sample repeats a work that takes less until it lasts so long, so that a short work rises above the noise of the
// timer and of the threads that share its core. Windows counts processor time in ticks of its scheduler, so a sample
// of that is at least twenty of them.
inline constexpr double kShortestSample = 0.2;

// The time of one run of the work in one sample of at least kShortestSample. The number of runs doubles, untimed, until
// a sample lasts that long as it is counted: one run alone may count for nothing in processor time, and one that the
// load slowed on the clock would make every sample short.
template <typename Work>
class Sampler {
 public:
  Sampler(Work& work, Timing timing) : work_(work), timing_(timing) {
    while (TimeOfRuns() < kShortestSample) runs_ *= 2;
  }

  double Sample() { return TimeOfRuns() / runs_; }

 private:
  double TimeOfRuns() {
    return TimeOf(
        [&] {
          for (int run = 0; run < runs_; ++run) work_();
        },
        timing_);
  }

  Work& work_;
  Timing timing_;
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
    First& first, Second& second, int rounds, Between between = [] {}, Timing timing = Timing::kClock) {
  Sampler first_sampler(first, timing);
  Sampler second_sampler(second, timing);
  std::vector<double> first_times, second_times;
  while (rounds-- > 0) {
    between();
    first_times.push_back(first_sampler.Sample());
    between();
    second_times.push_back(second_sampler.Sample());
  }
  return {Median(first_times), Median(second_times)};
}

// How the processor time of a work grows with its input, as the ratio of two sizes. Work in proportion to its input
// takes about the ratio of the sizes; work done for each pair of items, its square. The larger input is
// kGrowthSizeRatio times the smaller one, and linear work stays below kLinearGrowthBound: half what work for each pair
// takes, and twice what linear work does.
inline constexpr double kGrowthSizeRatio = 4;
inline constexpr double kLinearGrowthBound = 8;
inline constexpr int kGrowthRounds = 5;

template <typename Smaller, typename Larger>
MedianTimes TimesAtTwoSizes(Smaller&& smaller, Larger&& larger) {
  return MediansInTurns(
      smaller, larger, kGrowthRounds, [] {}, Timing::kProcessor);
}

template <typename Smaller, typename Larger>
double TimeGrowth(Smaller&& smaller, Larger&& larger) {
  const MedianTimes times = TimesAtTwoSizes(smaller, larger);
  return times.second / times.first;
}

// The growth of the work that `make(count)` gives, from `smallest` on in three steps of kGrowthSizeRatio, each as
// TimeGrowth takes it: a square cost that fixed costs hide at the smaller sizes shows at the larger ones.
template <typename Make>
std::vector<double> GrowthInSteps(size_t smallest, Make&& make) {
  constexpr size_t kRatio = static_cast<size_t>(kGrowthSizeRatio);
  std::vector<double> growths;
  for (size_t count = smallest; count < smallest * kRatio * kRatio * kRatio; count *= kRatio) {
    auto smaller = make(count);
    auto larger = make(count * kRatio);
    growths.push_back(TimeGrowth(smaller, larger));
  }
  return growths;
}
