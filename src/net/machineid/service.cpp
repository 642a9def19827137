#include "net/machineid/service.h"

#include "log/trace_failure.h"

KivBasResult KivFmwMachineIdService::GetMachineId(KivBasStringBuffer identity) {
  KIV_TRACE_DEBUG(logger_);
  KivBasString id;
  KivBasString hardware_id;
  const KivBasResult found = manager_.GetMachineId(id, hardware_id);
  KIV_TRACE_IF_FAILED(logger_, kInfo, found);
  if (found == BAS_E_OUTOFMEMORY) return found;
  KIV_TRY(identity.Concat(id, L'-', hardware_id));
  KIV_TRACE_DEBUG(logger_, identity.View());
  return BAS_OK;
}
