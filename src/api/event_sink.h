#pragma once

#include "base/object/ref_ptr.h"
#include "base/text/string_view.h"

// Hears events. It belongs to whoever implements it, and must outlive its subscription.
class KivSetupEventSink {
 public:
  // Runs on the thread that raised the event while all other events wait, so it must not subscribe, unsubscribe or wait
  // for a thread that may raise one. The source is a product's name, or empty for the engine's own events.
  virtual KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) = 0;

 protected:
  ~KivSetupEventSink() = default;
};

// Whether an event is the engine's own of that name. Product modules share the hub and name their events as they
// please, but each raises them with its product's name as the source, so only the empty source is the engine's. Every
// catcher of an engine event asks this.
inline bool SetupIsEngineEvent(KivBasStringView source, KivBasStringView name, KivBasStringView engine_event) {
  return source.IsEmpty() && name == engine_event;
}

// Holds a subscription and keeps the object that gave it alive. Releasing the last reference unsubscribes, and waits
// for an event that is being delivered.
using KivSetupSubscription = KivBasRefPtr<KivBasRefObject>;
