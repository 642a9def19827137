/*
 * Gathers the raised signals that have a handler into one queue, and announces them through one
 * manual-reset event. A signal enters the queue once it is both active and watched, whichever
 * comes last, and leaves it when either ends. Process walks the queue and lets go of the lock
 * around each handler, so signals and handlers may come and go during a pass.
 */
#include "ipc/async/signal.h"

KivBasResult KivFmwAsyncSignal::Activate() {
  KivBasCsGuard guard(hub_.lock_);
  if (active_) return BAS_OK;
  // Queue comes before the flag, so that a failure leaves the signal inactive and Activate can be
  // tried again.
  if (hub_.handlers_.IsWatched(*this)) KIV_TRY(hub_.Queue(*this));
  active_ = true;
  return BAS_OK;
}

void KivFmwAsyncSignal::Deactivate() {
  KivBasCsGuard guard(hub_.lock_);
  active_ = false;
  hub_.Dequeue(*this);
}

KivBasResult KivFmwAsyncSignalHub::Initialize() {
  KIV_TRY(lock_.Initialize());
  return event_.Create(KivBasEventReset::kManual);
}

KivBasResult KivFmwAsyncSignalHub::AddHandler(KivFmwAsyncSignal& signal, KivFmwSignalHandler& handler) {
  KivBasCsGuard guard(lock_);
  KIV_TRY(handlers_.Add(signal, handler));
  const KivBasResult result = signal.active_ ? Queue(signal) : BAS_OK;
  if (Failed(result)) handlers_.Remove(signal, handler);
  return result;
}

void KivFmwAsyncSignalHub::RemoveHandler(KivFmwAsyncSignal& signal, KivFmwSignalHandler& handler) {
  KivBasCsGuard guard(lock_);
  handlers_.Remove(signal, handler);
  if (!handlers_.IsWatched(signal)) Dequeue(signal);
}

KivBasResult KivFmwAsyncSignalHub::Process() {
  KivBasCsGuard guard(lock_);
  processing_ = true;
  handlers_.BeginPass();
  // The count is fixed here: if two signals are queued and a handler raises a third, this pass
  // visits indexes 0 and 1, and the third keeps the queue from being empty, so the event is not
  // reset.
  for (size_t i = 0, count = queued_.Size(); i < count; ++i) {
    // A handler may queue others meanwhile, so the entry is looked at afresh each time.
    if (queued_[i].removed) continue;
    KivFmwAsyncSignal* const signal = queued_[i].signal;
    handlers_.ForEachHandler(signal, [&](KivFmwSignalHandler& handler) {
      guard.Leave();
      handler.OnSignal(*signal);
      (void)guard.Enter(lock_);
    });
  }
  handlers_.EndPass();
  processing_ = false;
  queued_.EraseIf([](const Queued& queued) { return queued.removed; });
  return queued_.IsEmpty() ? event_.Reset() : BAS_OK;
}

KivBasResult KivFmwAsyncSignalHub::Queue(KivFmwAsyncSignal& signal) {
  if (const size_t index = FindQueued(signal); index != kKivBasNotFound) {
    queued_[index].removed = false;
    return BAS_OK;
  }
  // If PushBack fails after Set, the next Process finds the queue empty and resets the event.
  if (queued_.IsEmpty() && !processing_) KIV_TRY(event_.Set());
  return queued_.PushBack({.signal = &signal});
}

void KivFmwAsyncSignalHub::Dequeue(KivFmwAsyncSignal& signal) {
  const size_t index = FindQueued(signal);
  if (index == kKivBasNotFound) return;
  if (processing_) {
    // Erasing now would shift the entries under the index that Process is using.
    queued_[index].removed = true;
  } else {
    queued_.Erase(index);
  }
}

size_t KivFmwAsyncSignalHub::FindQueued(const KivFmwAsyncSignal& signal) const {
  for (size_t i = 0; i < queued_.Size(); ++i) {
    if (queued_[i].signal == &signal) return i;
  }
  return kKivBasNotFound;
}
