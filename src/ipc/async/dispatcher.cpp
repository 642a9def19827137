#include "ipc/async/dispatcher.h"

#include <algorithm>
#include <iterator>

#include "base/sync/timeout.h"

namespace {

constexpr uint32_t kBackOffMs[] = {100, 250, 500, 1000, 2000, 4000, 10000};

}  // namespace

KivBasResult KivFmwAsyncDispatcher::Initialize() {
  if (initialized_) return BAS_OK;
  if (wake_.IsEmpty()) KIV_TRY(wake_.Create(KivBasEventReset::kManual));
  if (signals_.Event().IsEmpty()) KIV_TRY(signals_.Initialize());
  KIV_TRY(signalled_.Reserve(1, KivBasGrowth::kAmortised));
  for (KivBasEvent* event : {&wake_, &signals_.Event()}) {
    if (!handlers_.IsWatched(*event)) KIV_TRY(Register(*event, *this));
  }
  initialized_ = true;
  return BAS_OK;
}

KivBasResult KivFmwAsyncDispatcher::Register(KivBasWaitHandle& object, KivFmwWaitHandler& handler) {
  KIV_TRY(handlers_.Add(object, handler));
  const KivBasResult result = wait_set_.Add(object);
  if (Succeeded(result)) return BAS_OK;
  handlers_.Remove(object, handler);
  return result;
}

void KivFmwAsyncDispatcher::Unregister(KivBasWaitHandle& object, KivFmwWaitHandler& handler) {
  handlers_.Remove(object, handler);
  if (!handlers_.IsWatched(object)) (void)wait_set_.Remove(object);
}

KivBasResult KivFmwAsyncDispatcher::Post(KivFmwAsyncCallback& callback) {
  KivBasCsGuard guard(post_lock_);
  if (!wake_pending_) KIV_TRY(wake_.Set());
  wake_pending_ = true;
  return posted_.PushBack(&callback);
}

void KivFmwAsyncDispatcher::Unpost(KivFmwAsyncCallback& callback) {
  KivBasCsGuard guard(post_lock_);
  if (const size_t index = posted_.Find(&callback); index != kKivBasNotFound) posted_.Erase(index);
}

KivBasResult KivFmwAsyncDispatcher::RequestStop() {
  KivBasCsGuard guard(post_lock_);
  stop_requested_ = true;
  return wake_.Set();
}

void KivFmwAsyncDispatcher::Lock() { (void)handler_hold_.Enter(host_lock_); }

void KivFmwAsyncDispatcher::Unlock() { handler_hold_.Leave(); }

KivBasResult KivFmwAsyncDispatcher::ThreadMain() {
  while (!stop_requested_) {
    const KivBasResult result = WaitForObjects();
    if (Succeeded(result) || result == BAS_W_TIMEOUT) {
      failure_streak_ = 0;
    } else {
      KIV_TRY(BackOff());
    }
    if (stop_requested_) break;
    timers_.UpdateNow();
    DispatchSignalled();
    timers_.RunExpired(KivFmwTimerQueue::Now::kStored, this);
  }
  return BAS_OK;
}

KivBasResult KivFmwAsyncDispatcher::WaitForObjects() {
  const int32_t next_timer = timers_.MillisecondsToNext();
  const uint32_t timeout_ms = next_timer == KivFmwTimerQueue::kNoTimer ? kInfinite : next_timer;
  signalled_.Clear();
  return wait_set_.Size() <= MAXIMUM_WAIT_OBJECTS ? WaitForOne(timeout_ms) : WaitForMany(timeout_ms);
}

// Looking for further signalled objects would cost a second system call in most cycles. Instead the one that was found
// goes to the end of the set, so that it cannot starve the others.
KivBasResult KivFmwAsyncDispatcher::WaitForOne(uint32_t timeout_ms) {
  KivBasWaitHandle* object = nullptr;
  KIV_TRY(wait_set_.WaitAny(timeout_ms, &object));
  KIV_TRY(wait_set_.Remove(*object));
  KIV_TRY(wait_set_.Add(*object));
  return signalled_.PushBack(object);
}

KivBasResult KivFmwAsyncDispatcher::WaitForMany(uint32_t timeout_ms) {
  KIV_TRY(signalled_.Resize(wait_set_.Size()));
  size_t count = 0;
  const KivBasResult result = wait_set_.WaitAnyLarge(timeout_ms, {signalled_.Data(), signalled_.Size()}, count);
  signalled_.Truncate(Succeeded(result) ? count : 0);
  return result;
}

// A wait fails when a registered handle has gone bad. Posted work still runs, since it may be what removes that.
KivBasResult KivFmwAsyncDispatcher::BackOff() {
  const uint32_t delay_ms = kBackOffMs[failure_streak_];
  failure_streak_ = std::min<uint32_t>(failure_streak_ + 1, std::size(kBackOffMs) - 1);
  const KivBasResult result = wake_.Wait(delay_ms);
  if (result == BAS_W_TIMEOUT) return BAS_OK;
  KIV_TRY(result);
  return signalled_.PushBack(&wake_);
}

void KivFmwAsyncDispatcher::DispatchSignalled() {
  handlers_.BeginPass();
  for (KivBasWaitHandle* object : signalled_) {
    handlers_.ForEachHandler(object, [&](KivFmwWaitHandler& handler) {
      handler.OnSignalled(*object);
      Unlock();
    });
  }
  handlers_.EndPass();
}

void KivFmwAsyncDispatcher::OnSignalled(KivBasWaitHandle& object) {
  if (&object == &signals_.Event()) {
    (void)signals_.Process();
    return;
  }
  while (KivFmwAsyncCallback* callback = TakePosted()) {
    callback->Invoke();
    Unlock();
  }
}

KivFmwAsyncCallback* KivFmwAsyncDispatcher::TakePosted() {
  KivBasCsGuard guard(post_lock_);
  if (posted_.IsEmpty()) {
    wake_pending_ = false;
    (void)wake_.Reset();
    return nullptr;
  }
  KivFmwAsyncCallback* const callback = posted_.Front();
  posted_.Erase(0);
  return callback;
}
