#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "support/win32.h"

// A thread that runs queued tasks in order and sleeps while there are none. Any thread may post; the owner starts and
// stops it, once.
class TaskThread {
 public:
  using Task = std::function<void()>;
  enum class Kind { kTasksOnly, kWithWindows };
  enum class Nesting { kNever, kAllowed };

  explicit TaskThread(Kind kind) : kind_(kind) {}

  void Start();
  // Waits for the running task, and drops the waiting ones on the thread itself.
  void Stop();

  bool IsCurrent() const { return thread_id_ == GetCurrentThreadId(); }

  // False after Stop.
  bool Post(Task task, Nesting nesting = Nesting::kNever);
  void PostDelayed(std::chrono::milliseconds delay, Task task);
  // Returns when the task has run. Like Stop it serves messages that are sent to the caller's windows meanwhile.
  void PostAndWait(Task task);

  // From inside a task: runs the tasks that allow nesting, ahead of the others, until `done` holds or Stop is called.
  void RunNestedUntil(const std::function<bool()>& done);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Task task;
    Nesting nesting;
  };

  void Run();
  void RunReadyTasks();
  void Sleep();
  void DropTasks();
  // Empty when there is none.
  Task TakeNext(Nesting needed);

  const Kind kind_;
  const UniqueHandle wake_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  const UniqueHandle ended_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<DWORD> thread_id_ = 0;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::deque<Entry> tasks_;
  std::multimap<Clock::time_point, Task> delayed_;
  std::thread thread_;
};
