#pragma once

#include "api/event_sink.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "base/text/string.h"

class KivSetupApiEvents;

// Waits for the one event with which a product answers a request, from whatever thread that comes. It listens from
// Expect on, so an answer that comes before the wait is not lost. It serves one request.
class KivSetupProductAnswer final : KivSetupEventSink {
 public:
  // The texts must outlive the object.
  KivSetupProductAnswer(KivBasStringView product, KivBasStringView event) : product_(product), event_(event) {}

  KivBasResult Expect(KivSetupApiEvents& hub);

  // Both wait without limit. The first also ends when the setup is cancelled, with BAS_E_ABORTED.
  KivBasResult WaitUnlessCanceled();
  KivBasResult Wait(KivBasString& json);

 private:
  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;

  const KivBasStringView product_;
  const KivBasStringView event_;
  KivBasEvent answered_;
  KivBasEvent canceled_;
  KivBasCriticalSection lock_;
  KivBasString json_;
  // Last, so that no event meets an object that is half gone.
  KivSetupSubscription subscription_;
};
