#include "base/sync/read_write_lock.h"

KivBasResult KivBasReadWriteLock::Initialize() {
  KIV_TRY(section_.Initialize());
  // With this room the first readers need no memory.
  KIV_TRY(readers_.Reserve(1, KivBasGrowth::kAmortised));
  KIV_TRY(writer_turn_.Create(KivBasEventReset::kAuto));
  const KivBasResult result = readers_turn_.Create();
  if (Failed(result)) (void)writer_turn_.Close();
  return result;
}

KivBasResult KivBasReadWriteLock::AcquireExclusive() {
  const uint32_t thread_id = BasCurrentThreadId();
  KivBasCsGuard guard(section_);
  if (const Hold* hold = FindHolderSlot(thread_id)) {
    if (hold != &writer_) return BAS_E_INVALID_OPERATION;
    ++writer_.count;
    return BAS_OK;
  }

  if (holders_ == 0) {
    holders_ = 1;
    exclusive_ = true;
  } else {
    ++waiting_writers_;
    const KivBasResult waited = WaitOutsideSection(writer_turn_, guard);
    --waiting_writers_;
    KIV_TRY(waited);
  }
  writer_ = {thread_id, 1};
  return BAS_OK;
}

KivBasResult KivBasReadWriteLock::AcquireShared() {
  const uint32_t thread_id = BasCurrentThreadId();
  KivBasCsGuard guard(section_);
  if (Hold* hold = FindHolderSlot(thread_id)) {
    ++hold->count;
    return BAS_OK;
  }

  KIV_TRY(readers_.PushBack(Hold{thread_id, 1}));
  if (holders_ == 0 || (!exclusive_ && waiting_writers_ == 0)) {
    ++holders_;
    return BAS_OK;
  }

  ++waiting_readers_;
  const KivBasResult waited = WaitOutsideSection(readers_turn_, guard);
  if (Failed(waited)) {
    --waiting_readers_;
    ForgetReader(thread_id);
  }
  return waited;
}

KivBasResult KivBasReadWriteLock::Release() {
  const uint32_t thread_id = BasCurrentThreadId();
  KivBasCsGuard guard(section_);
  Hold* hold = FindHolderSlot(thread_id);
  if (!hold) return BAS_E_NOT_OWNER;
  if (--hold->count > 0) return BAS_OK;

  const bool was_writer = hold == &writer_;
  if (was_writer) {
    writer_ = {};
    exclusive_ = false;
  } else {
    ForgetReader(thread_id);
  }
  if (--holders_ > 0) return BAS_OK;

  if (waiting_readers_ > 0 && (was_writer || waiting_writers_ == 0)) return WakeReaders();
  return waiting_writers_ > 0 ? WakeWriter() : BAS_OK;
}

uint32_t KivBasReadWriteLock::WaiterCount() const {
  KivBasCsGuard guard(section_);
  return waiting_writers_ + waiting_readers_;
}

KivBasReadWriteLock::Hold* KivBasReadWriteLock::FindHolderSlot(uint32_t thread_id) {
  if (writer_.thread_id == thread_id) return &writer_;
  for (Hold& reader : readers_) {
    if (reader.thread_id == thread_id) return &reader;
  }
  return nullptr;
}

void KivBasReadWriteLock::ForgetReader(uint32_t thread_id) {
  readers_.EraseIf([&](const Hold& reader) { return reader.thread_id == thread_id; });
}

KivBasResult KivBasReadWriteLock::WaitOutsideSection(const KivBasWaitHandle& turn, KivBasCsGuard& guard) {
  // A wait on an empty object would succeed at once, and let this thread in beside the holder.
  if (turn.IsEmpty()) return BAS_E_NOT_INITIALIZED;
  guard.Leave();
  const KivBasResult waited = turn.Wait();
  (void)guard.Enter(section_);
  // The lock may have been handed to this thread after its wait failed.
  return Failed(waited) ? turn.Wait(0) : waited;
}

KivBasResult KivBasReadWriteLock::WakeWriter() {
  holders_ = 1;
  exclusive_ = true;
  return writer_turn_.Set();
}

KivBasResult KivBasReadWriteLock::WakeReaders() {
  holders_ = std::exchange(waiting_readers_, 0);
  return readers_turn_.Release(static_cast<int32_t>(holders_));
}
