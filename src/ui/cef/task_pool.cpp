#include "ui/cef/task_pool.h"

KivBasResult KivUiTaskPool::Start() {
  const KivBasCsGuard guard(lock_);
  started_ = true;
  closed_ = false;
  while (KivUiTaskPoolThread* const thread = queue_.IsEmpty() ? nullptr : FindFreeThread())
    KIV_TRY(StartThread(*thread, TakeFirst()));
  return BAS_OK;
}

KivBasResult KivUiTaskPool::QueueTask(Task task) {
  KivBasCsGuard guard(lock_);
  if (closed_) {
    guard.Leave();
    OnTaskDropped(*task);
    return BAS_E_ABORTED;
  }
  KivUiTaskPoolThread* const thread = started_ ? FindFreeThread() : nullptr;
  return thread ? StartThread(*thread, std::move(task)) : queue_.PushBack(std::move(task));
}

void KivUiTaskPool::Close() {
  KivBasCsGuard guard(lock_);
  closed_ = true;
  const KivBasVector<Task> dropped = std::move(queue_);
  guard.Leave();
  for (const Task& task : dropped) OnTaskDropped(*task);
}

void KivUiTaskPool::Stop() {
  KivBasCsGuard guard(lock_);
  if (!std::exchange(started_, false)) return;
  const KivBasVector<Task> dropped = std::move(queue_);
  guard.Leave();
  for (const KivUiTaskPoolThread& thread : threads_) (void)thread.Wait();
  for (const Task& task : dropped) OnTaskDropped(*task);
}

KivUiTaskPool::KivUiTaskPoolThread* KivUiTaskPool::FindFreeThread() {
  for (KivUiTaskPoolThread& thread : threads_) {
    if (!thread.running) return &thread;
  }
  return nullptr;
}

KivBasResult KivUiTaskPool::StartThread(KivUiTaskPoolThread& thread, Task task) {
  // Its previous thread may still be on its way out, for which it needs no lock.
  KIV_TRY(thread.Wait());
  thread.pool = this;
  thread.first_task = std::move(task);
  const KivBasResult result = thread.Start();
  thread.running = Succeeded(result);
  if (!thread.running) thread.first_task.Reset();
  return result;
}

KivUiTaskPool::Task KivUiTaskPool::TakeFirst() {
  Task task = std::move(queue_.Front());
  queue_.Erase(0);
  return task;
}

KivUiTaskPool::Task KivUiTaskPool::NextTaskOf(KivUiTaskPoolThread& thread) {
  const KivBasCsGuard guard(lock_);
  thread.running = started_ && !queue_.IsEmpty();
  return thread.running ? TakeFirst() : nullptr;
}

uint32_t KivUiTaskPool::KivUiTaskPoolThread::Run() {
  const uint32_t id = this - pool->threads_.data();
  pool->OnThreadStarted(id);
  for (Task task = std::move(first_task); task; task = pool->NextTaskOf(*this)) (void)pool->RunTask(*task, id);
  pool->OnThreadEnded(id);
  return 0;
}
