#include "base/sync/event.h"

KivBasResult KivBasEvent::Create(KivBasEventReset reset) {
  if (!IsEmpty()) return BAS_E_ALREADY_EXISTS;
  const EVENT_TYPE type = reset == KivBasEventReset::kAuto ? SynchronizationEvent : NotificationEvent;
  KivBasHandle event;
  KIV_TRY(AttachCreated(ZwCreateEvent(event.Receive(), EVENT_ALL_ACCESS, &kUnnamed, type, FALSE), event));
  reset_ = reset;
  return BAS_OK;
}

KivBasResult KivBasEvent::Set() { return NtResult(ZwSetEvent(GetOrInvalid(), nullptr)); }

KivBasResult KivBasEvent::Reset() { return NtResult(ZwResetEvent(GetOrInvalid(), nullptr)); }
