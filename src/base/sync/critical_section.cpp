#include "base/sync/critical_section.h"

#include <utility>

#include "base/native/ntdll.h"

KivBasResult KivBasCriticalSection::Initialize() {
  if (initialized_) return BAS_OK;
  KIV_TRY(NtResult(RtlInitializeCriticalSection(&section_)));
  initialized_ = true;
  return BAS_OK;
}

KivBasResult KivBasCriticalSection::Delete() {
  if (!std::exchange(initialized_, false)) return BAS_OK;
  return NtResult(RtlDeleteCriticalSection(&section_));
}

KivBasResult KivBasCriticalSection::Enter() {
  return initialized_ ? NtResult(RtlEnterCriticalSection(&section_)) : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivBasCriticalSection::Leave() {
  return initialized_ ? NtResult(RtlLeaveCriticalSection(&section_)) : BAS_E_NOT_INITIALIZED;
}

KivBasResult KivBasCsGuard::Enter(KivBasCriticalSection& section) {
  const KivBasResult result = section.Enter();
  Leave();
  if (Succeeded(result)) held_ = &section;
  return result;
}

void KivBasCsGuard::Leave() {
  if (held_) (void)std::exchange(held_, nullptr)->Leave();
}
