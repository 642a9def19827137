#include "engine/prepare/system_restarter.h"

#include "api/events_hub.h"
#include "api/json/event_bodies.h"
#include "api/names.h"
#include "api/worker/client.h"
#include "base/json/variant.h"
#include "base/native/ntdll.h"
#include "log/trace_failure.h"

KivBasResult KivSetupSystemRestarter::Run(bool close_apps, uint32_t timeout) {
  KIV_TRACE_DETAIL(logger_, close_apps, timeout);
  KIV_TRACE_IF_FAILED(logger_, kError, hub_.Broadcast({}, kEventSystemRestartStarted, {}));
  const KivSetupArmRestartRequest request{close_apps, timeout, BasCurrentProcessId()};
  const KivBasResult result = KivSetupSendToWorker(&router_, logger_, request);
  KIV_TRACE_DETAIL(logger_, result);
  KivBasVariant body;
  KIV_TRY_TRACED(logger_, SetupJsonBuildResult(result, body));
  KIV_TRY_TRACED(logger_, hub_.BroadcastBody({}, kEventSystemRestartFinished, body), result);
  return BAS_OK;
}
