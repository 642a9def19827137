#include "api/events_hub.h"

#include "api/json/text.h"

KivBasResult KivSetupApiEvents::Broadcast(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  KIV_TRACE_DEBUG(logger_, source, name, json);
  return subscribers_.Deliver(source, name, json);
}

KivBasResult KivSetupApiEvents::Subscribe(KivSetupEventSink& sink, KivSetupSubscription& token) {
  return subscribers_.Add(*this, sink, token);
}

KivBasResult KivSetupApiEvents::Unsubscribe(KivBasRefObject* token) { return subscribers_.Remove(token); }

KivBasResult KivSetupApiEvents::BroadcastBody(KivBasStringView source, KivBasStringView name,
                                              const KivBasVariant& body) {
  KivBasString json;
  KIV_TRY(SetupJsonToText(body, json));
  return Broadcast(source, name, json);
}
