#include "base/sync/wait_handle.h"

KivBasResult KivBasWaitHandle::Close() {
  alias_ = nullptr;
  return handle_.Close();
}

KivBasResult KivBasWaitHandle::Wait(uint32_t timeout_ms) const {
  const KivBasHandle& handle = Resolve().handle_;
  if (!handle) return BAS_OK;

  LARGE_INTEGER interval;
  const NTSTATUS status = ZwWaitForSingleObject(handle.Get(), FALSE, BasMsToNtInterval(timeout_ms, interval));
  if (status == STATUS_ABANDONED_WAIT_0) return BAS_S_ABANDONED;
  if (status == STATUS_TIMEOUT) return BAS_W_TIMEOUT;
  return KivBasResultFromNtStatus(status);
}

void KivBasWaitHandle::Attach(KivBasHandle handle) {
  alias_ = nullptr;
  handle_ = std::move(handle);
}

void KivBasWaitHandle::SetAlias(const KivBasWaitHandle& target) {
  handle_.Reset();
  alias_ = &target;
}

const KivBasWaitHandle& KivBasWaitHandle::Resolve() const {
  const KivBasWaitHandle* object = this;
  while (object->alias_) object = object->alias_;
  return *object;
}

KivBasResult KivBasWaitHandle::DuplicateHandle(KivBasHandle& inheritable) const {
  // INVALID_HANDLE_VALUE also means "this process", and a child must not be given that by accident.
  if (!handle_) return BAS_E_INVALID_HANDLE;
  return NtResult(ZwDuplicateObject(NtCurrentProcess(), handle_.Get(), NtCurrentProcess(), inheritable.Receive(), 0,
                                    OBJ_INHERIT, DUPLICATE_SAME_ACCESS));
}

KivBasResult KivBasWaitHandle::AttachCreated(NTSTATUS status, KivBasHandle& created) {
  KIV_TRY(NtResult(status));
  Attach(std::move(created));
  return BAS_OK;
}
