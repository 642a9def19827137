#include "base/sync/semaphore.h"

KivBasResult KivBasSemaphore::Create() {
  if (!IsEmpty()) return BAS_E_ALREADY_EXISTS;
  KivBasHandle semaphore;
  return AttachCreated(ZwCreateSemaphore(semaphore.Receive(), SEMAPHORE_ALL_ACCESS, &kUnnamed, 0, MAXLONG), semaphore);
}

KivBasResult KivBasSemaphore::Release(int32_t count) {
  return NtResult(ZwReleaseSemaphore(GetOrInvalid(), count, nullptr));
}
