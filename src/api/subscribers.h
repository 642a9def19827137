#pragma once

#include "api/event_sink.h"
#include "base/containers/tree.h"
#include "base/sync/critical_section.h"

// The sinks that have subscribed to one object, of which this is a member. Any thread may call it.
class KivSetupSubscribers {
 public:
  KivBasResult Initialize() { return lock_.Initialize(); }

  // The token holds a reference to `owner`. A failure leaves `token` alone.
  KivBasResult Add(KivBasRefObject& owner, KivSetupEventSink& sink, KivSetupSubscription& token);
  // BAS_S_NOT_FOUND for a token that is not subscribed.
  KivBasResult Remove(KivBasRefObject* token);

  // Calls every sink under the lock, in the order of the tokens' addresses, and answers the last failure.
  KivBasResult Deliver(KivBasStringView source, KivBasStringView name, KivBasStringView json);

 private:
  KivBasResult Insert(KivBasRefObject* token, KivSetupEventSink& sink);

  KivBasCriticalSection lock_;
  KivBasMap<KivBasRefObject*, KivSetupEventSink*> sinks_;
};
