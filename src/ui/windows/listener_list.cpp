#include "ui/windows/listener_list.h"

#include "ipc/results.h"

void KivUiListenerListBase::Clear() {
  const KivBasCsGuard guard(lock_);
  entries_.Clear();
}

void* KivUiListenerListBase::Walk::Next() {
  LeaveCurrent();
  const KivBasCsGuard guard(list_.lock_);
  for (const auto& entry : list_.entries_) {
    if (entry->serial <= serial_ || entry->removed) continue;
    serial_ = entry->serial;
    current_ = entry.Get();
    ++current_->busy_count;
    return current_->listener;
  }
  return nullptr;
}

void KivUiListenerListBase::Walk::LeaveCurrent() {
  if (!current_) return;
  const KivBasCsGuard guard(list_.lock_);
  if (--current_->busy_count == 0 && current_->removed) (void)current_->idle.Set();
  current_ = nullptr;
}

KivBasResult KivUiListenerListBase::Add(void* listener, KivBasRefPtr<KivBasRefObject> reference) {
  const KivBasCsGuard guard(lock_);
  if (Find(listener)) return FMW_E_ALREADY_REGISTERED;
  KivBasRefPtr<KivUiListenerEntry> entry;
  KIV_TRY(entry.Create());
  KIV_TRY(entry->idle.Create(KivBasEventReset::kManual));
  entry->listener = listener;
  entry->reference = std::move(reference);
  entry->serial = ++last_serial_;
  return entries_.PushBack(std::move(entry));
}

KivBasResult KivUiListenerListBase::Remove(void* listener) {
  KivBasCsGuard guard(lock_);
  const KivBasRefPtr<KivUiListenerEntry> entry = Find(listener);
  if (!entry) return BAS_E_NOT_FOUND;
  if (entry->busy_count != 0) {
    entry->removed = true;
    guard.Leave();
    KIV_TRY(entry->idle.Wait());
    KIV_TRY(guard.Enter(lock_));
  }
  return entries_.EraseIf([&](const auto& other) { return other == entry; }) ? BAS_OK : BAS_E_NOT_FOUND;
}

KivBasRefPtr<KivUiListenerEntry> KivUiListenerListBase::Find(void* listener) const {
  for (const auto& entry : entries_) {
    if (entry->listener == listener) return entry;
  }
  return nullptr;
}
