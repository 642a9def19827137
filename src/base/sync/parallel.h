#pragma once

#include <cstdint>

// Runs one task on several threads at once, the caller's among them, and returns once it has ended on all of them. The
// task takes its pieces of work itself, so a thread that cannot be started only leaves more for the others: the task
// runs at least once, on the caller's thread. No more than kMostThreads run.
class KivBasParallelRun {
 public:
  static constexpr uint32_t kMostThreads = 64;

  template <typename Task>
  static void Run(uint32_t threads, Task& task) {
    RunErased(
        threads, [](void* context) { (*static_cast<Task*>(context))(); }, &task);
  }

 private:
  static void RunErased(uint32_t threads, void (*call)(void*), void* context);
};
