#include "services/instance_mutex.h"

KivBasResult KivBasInstanceMutex::SetName(KivBasStringView name) {
  KIV_TRY(name_.Assign(name));
  named_ = true;
  return BAS_OK;
}

KivBasResult KivBasInstanceMutex::Check(KivBasInstanceState& state) {
  if (!named_) {
    KIV_TRACE_ERROR(logger_, BAS_E_NOT_INITIALIZED);
    return BAS_E_NOT_INITIALIZED;
  }
  if (held_) {
    KIV_TRACE_ERROR(logger_, name_);
    state = KivBasInstanceState::kHeldByThis;
    return BAS_OK;
  }
  const KivBasResult result = Claim();
  ReleaseMutex();
  state = Failed(result) ? KivBasInstanceState::kHeldByAnother : KivBasInstanceState::kNoOther;
  return result;
}

KivBasResult KivBasInstanceMutex::Acquire() {
  if (!named_) return BAS_E_NOT_INITIALIZED;
  if (held_) {
    KIV_TRACE_ERROR(logger_, name_);
    return BAS_OK;
  }
  const KivBasResult result = Claim();
  held_ = Succeeded(result);
  if (!held_) ReleaseMutex();
  return result;
}

void KivBasInstanceMutex::ReleaseMutex() {
  if (mutex_.Get()) ::ReleaseMutex(mutex_.Get());
  (void)mutex_.Close();
  held_ = false;
}

// What counts is that the name exists, not which thread owns the mutex. Another user's mutex denies access.
KivBasResult KivBasInstanceMutex::Claim() {
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, name_.CStr());
  const bool taken = GetLastError() == (mutex ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
  mutex_ = KivBasHandle(mutex);
  return taken ? BAS_E_ALREADY_EXISTS : BAS_OK;
}

KivBasResult CreateInstanceMutex(KivBasStringView name, KivNamedLogger logger,
                                 KivBasRefPtr<KivBasInstanceMutex>& mutex) {
  KivBasRefPtr<KivBasInstanceMutex> created;
  KIV_TRY(created.Create(logger));
  KIV_TRY(created->SetName(name));
  mutex = std::move(created);
  return BAS_OK;
}
