#include "engine/statistics/log_collector.h"

#include "api/worker/client.h"
#include "api/worker/requests.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "services/log_mover.h"

KivBasResult KivSetupLogCollector::Collect(uint32_t selection, KivBasStringBuffer cabinet_path) const {
  KivSetupLogPackRequest request{.selection = selection};
  KIV_TRY_TRACED(logger_, context_.GetVariables()->GetPath(svTempBaseDir, L"logs.cab", request.cabinet));
  if (Failed(KivSetupSendToWorker(context_.GetMessageRouter(), logger_, request)))
    KIV_TRY(KivSetupLogMover(logger_).Collect(selection, request.cabinet));
  return cabinet_path.Assign(request.cabinet);
}
