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

// Holds a subscription and keeps the object that gave it alive. Releasing the last reference unsubscribes, and waits
// for an event that is being delivered.
using KivSetupSubscription = KivBasRefPtr<KivBasRefObject>;
