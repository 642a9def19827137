#include "engine/phases/step.h"

#include "api/events_hub.h"
#include "api/json/event_bodies.h"

void KivSetupStep::AnnounceStart(KivBasStringView event) const {
  KIV_TRACE_IF_FAILED(logger_, kError, context_.GetEventsHub()->Broadcast({}, event, {}), event);
}

KivBasResult KivSetupStep::AnnounceEnd(KivBasStringView event, const KivBasVariant& body) const {
  KIV_TRY_TRACED(logger_, context_.GetEventsHub()->BroadcastBody({}, event, body), event);
  return BAS_OK;
}

KivBasResult KivSetupStep::Finish(KivBasStringView event, KivBasResult result) const {
  KIV_TRACE_IF_FAILED(logger_, kError, result, event);
  KivBasVariant body;
  KIV_TRY_TRACED(logger_, SetupJsonBuildStepFinished(result, IsCanceled(), body));
  KIV_TRY(AnnounceEnd(event, body));
  return result;
}

KivBasResult KivSetupStep::MakeList(std::initializer_list<KivBasStringView> names, KivBasStringVector& list) {
  list.Clear();
  for (const KivBasStringView name : names) KIV_TRY(list.PushBack(name));
  return BAS_OK;
}
