#pragma once

#include <array>

#include "base/object/shared_ptr.h"
#include "base/sync/critical_section.h"
#include "base/sync/thread.h"

struct KivUiCefHandlerTask;

// Runs the page's messages away from the browser's threads. Tasks start in the order of their queueing, and no thread
// waits idle. Any thread may queue; the derived class calls Stop before anything of its own ends.
class KivUiTaskPool {
 public:
  using Task = KivBasSharedPtr<KivUiCefHandlerTask>;
  static constexpr uint32_t kMaxThreads = 16;

  virtual ~KivUiTaskPool() = default;

  KivBasResult Init() { return lock_.Initialize(); }
  // Also hands out the tasks that were queued before.
  KivBasResult Start();
  KivBasResult QueueTask(Task task);
  // Drops the tasks that wait, and refuses new ones with BAS_E_ABORTED until the next Start; the running ones go on.
  // So a page that has queued many calls does not hold up its closing.
  void Close();
  // Waits for the running tasks and drops the others. Never from a task.
  void Stop();

 protected:
  virtual KivBasResult RunTask(KivUiCefHandlerTask& task, uint32_t thread_id) = 0;
  virtual void OnTaskDropped(KivUiCefHandlerTask&) {}
  virtual void OnThreadStarted(uint32_t /*thread_id*/) {}
  virtual void OnThreadEnded(uint32_t /*thread_id*/) {}

 private:
  struct KivUiTaskPoolThread final : KivBasSyncThread {
    uint32_t Run() override;

    KivUiTaskPool* pool = nullptr;
    bool running = false;
    Task first_task;
  };

  KivUiTaskPoolThread* FindFreeThread();
  KivBasResult StartThread(KivUiTaskPoolThread& thread, Task task);
  Task TakeFirst();
  Task NextTaskOf(KivUiTaskPoolThread& thread);

  KivBasCriticalSection lock_;
  KivBasVector<Task> queue_;
  std::array<KivUiTaskPoolThread, kMaxThreads> threads_;
  bool started_ = false;
  bool closed_ = false;
};
