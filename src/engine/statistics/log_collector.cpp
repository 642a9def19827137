#include "engine/statistics/log_collector.h"

#include "api/worker/client.h"
#include "api/worker/requests.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "services/log_mover.h"

KivBasResult KivSetupLogCollector::Collect(uint32_t selection, KivBasStringBuffer cabinet_path) const {
  KivSetupLogPackRequest request{.selection = selection};
  KIV_TRY_TRACED(logger_, context_.GetVariables()->GetPath(svTempBaseDir, L"logs.cab", request.cabinet));
  const KivBasResult sent = KivSetupSendToWorker(context_.GetMessageRouter(), logger_, request);
  KIV_TRACE(logger_, Failed(sent) ? KivLogLevel::kWarn : KivLogLevel::kInfo, sent);
  // This process may read fewer folders than the worker, but a cabinet of those is better than none.
  if (Failed(sent)) {
    const KivBasResult packed = KivSetupLogMover(logger_).Collect(selection, request.cabinet);
    KIV_TRACE_IF_FAILED(logger_, kWarn, packed, request.cabinet);
    KIV_TRY(packed);
  }
  return cabinet_path.Assign(request.cabinet);
}
