#pragma once

#include "api/subscribers.h"
#include "log/trace.h"

class KivBasVariant;

// Delivers each event at once, on the thread that raises it, to every subscribed sink; all sinks see one order. An
// engine has one hub, which it shares with the product modules. Any thread may call it.
class KivSetupApiEvents : public KivBasRefObject {
 public:
  // A failing sink does not keep the event from the others. The answer is the last such failure.
  virtual KivBasResult Broadcast(KivBasStringView source, KivBasStringView name, KivBasStringView json);
  // Nothing is ever pending.
  virtual KivBasResult Flush() { return BAS_OK; }

  virtual KivBasResult Subscribe(KivSetupEventSink& sink, KivSetupSubscription& token);
  // BAS_S_NOT_FOUND for a token that is not subscribed.
  virtual KivBasResult Unsubscribe(KivBasRefObject* token);

  // Broadcasts the text of a body that one of the SetupJsonBuild functions made.
  KivBasResult BroadcastBody(KivBasStringView source, KivBasStringView name, const KivBasVariant& body);

 private:
  const KivNamedLogger logger_{L"SetupApiEvents"};
  KivSetupSubscribers subscribers_;
};
