#pragma once

// How time grows with the input, taken as a ratio of two sizes in one run, since the machine's own speed means
// nothing, least of all under an emulator. Work in proportion to its input takes about the ratio of the sizes; work
// done for each pair of items, its square.

#include <algorithm>
#include <chrono>

// The larger input is this many times the smaller one.
inline constexpr double kGrowthSizeRatio = 4;
// Half of what work for each pair takes at that ratio, and twice what linear work does.
inline constexpr double kLinearGrowthBound = 8;
inline constexpr int kGrowthRounds = 3;

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct BestTimes {
  double first = 0;
  double second = 0;
};

// Runs the two in turn and keeps the best time of each, which is the one that other load disturbed least.
template <typename First, typename Second>
BestTimes BestTimesInTurns(First&& first, Second&& second, int rounds) {
  BestTimes best{Seconds(first), Seconds(second)};
  while (--rounds > 0) {
    best.first = std::min(best.first, Seconds(first));
    best.second = std::min(best.second, Seconds(second));
  }
  return best;
}

template <typename Smaller, typename Larger>
double TimeGrowth(Smaller&& smaller, Larger&& larger) {
  const BestTimes best = BestTimesInTurns(smaller, larger, kGrowthRounds);
  return best.second / best.first;
}
