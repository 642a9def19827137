#include "support/task_thread.h"

#include <algorithm>

#include <objbase.h>

namespace {

// The thread that is waited for may be sending to a window of this one, as a child window does to its parent.
void WaitServingSentMessages(HANDLE event) {
  while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

void DispatchWindowMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

void TaskThread::Start() {
  thread_ = std::thread([this] { Run(); });
}

void TaskThread::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  SetEvent(wake_.get());
  WaitServingSentMessages(ended_.get());
  thread_.join();
}

bool TaskThread::Post(Task task, Nesting nesting) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return false;
    tasks_.push_back({std::move(task), nesting});
  }
  SetEvent(wake_.get());
  return true;
}

void TaskThread::PostDelayed(std::chrono::milliseconds delay, Task task) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    delayed_.emplace(Clock::now() + delay, std::move(task));
  }
  if (!IsCurrent()) SetEvent(wake_.get());
}

void TaskThread::PostAndWait(Task task) {
  const UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const bool posted = Post([&task, event = done.get()] {
    task();
    SetEvent(event);
  });
  if (posted) WaitServingSentMessages(done.get());
}

void TaskThread::RunNestedUntil(const std::function<bool()>& done) {
  while (!done() && !stopping_) {
    if (const Task task = TakeNext(Nesting::kAllowed)) {
      task();
    } else {
      WaitForSingleObject(wake_.get(), INFINITE);
    }
  }
}

void TaskThread::Run() {
  thread_id_ = GetCurrentThreadId();
  const bool has_com = kind_ == Kind::kWithWindows && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  while (!stopping_) {
    Sleep();
    RunReadyTasks();
    if (kind_ == Kind::kWithWindows) DispatchWindowMessages();
  }
  DropTasks();
  if (has_com) CoUninitialize();
  thread_id_ = 0;
  SetEvent(ended_.get());
}

// Runs only as many as were ready at the start, so that a flood of tasks cannot keep the windows waiting.
void TaskThread::RunReadyTasks() {
  size_t ready = 0;
  {
    const std::lock_guard lock(mutex_);
    while (!delayed_.empty() && delayed_.begin()->first <= Clock::now())
      tasks_.push_back({std::move(delayed_.extract(delayed_.begin()).mapped()), Nesting::kNever});
    ready = tasks_.size();
  }
  for (; ready > 0 && !stopping_; --ready) {
    if (const Task task = TakeNext(Nesting::kNever)) task();
  }
}

void TaskThread::Sleep() {
  DWORD timeout = INFINITE;
  {
    const std::lock_guard lock(mutex_);
    if (!tasks_.empty() || stopping_) return;
    if (!delayed_.empty()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(delayed_.begin()->first - Clock::now());
      timeout = static_cast<DWORD>(std::max<int64_t>(left.count(), 0));
    }
  }
  HANDLE wake = wake_.get();
  if (kind_ == Kind::kWithWindows) {
    MsgWaitForMultipleObjectsEx(1, &wake, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  } else {
    WaitForSingleObject(wake, timeout);
  }
}

// What a task holds may post again as it is released, so that happens outside the lock.
void TaskThread::DropTasks() {
  decltype(tasks_) tasks;
  decltype(delayed_) delayed;
  const std::lock_guard lock(mutex_);
  tasks.swap(tasks_);
  delayed.swap(delayed_);
}

TaskThread::Task TaskThread::TakeNext(Nesting needed) {
  const std::lock_guard lock(mutex_);
  const auto next = needed == Nesting::kAllowed ? std::ranges::find(tasks_, needed, &Entry::nesting) : tasks_.begin();
  if (next == tasks_.end()) return {};
  Task task = std::move(next->task);
  tasks_.erase(next);
  return task;
}
