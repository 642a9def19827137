#pragma once

#include "api/event_sink.h"
#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "base/text/string.h"
#include "log/trace.h"

class KivFmwProductApiManager;
class KivSetupApiEvents;

// Waits for the one event with which a product answers a request, from whatever thread that comes. It listens from
// Expect on, so an answer that comes before the wait is not lost. It serves one request.
//
// A product's own work may take long, and nothing else is logged meanwhile, so each interval that passes without an
// answer is logged as one that the product is still running.
//
// Products are asked one at a time, so the awaited event under a name that no loaded product has comes from this
// product's module, built for a product of that name: it would never answer under this one's, and so the wait ends
// with KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT.
class KivSetupProductAnswer final : KivSetupEventSink {
 public:
  static constexpr uint32_t kReminderInterval = 60'000;

  // The texts must outlive the object.
  KivSetupProductAnswer(KivBasStringView product, KivBasStringView event, KivFmwProductApiManager& products,
                        KivNamedLogger logger, uint32_t reminder_interval_ms = kReminderInterval)
      : product_(product),
        event_(event),
        products_(products),
        logger_(logger),
        reminder_interval_ms_(reminder_interval_ms) {}

  KivBasResult Expect(KivSetupApiEvents& hub);

  // Both wait without limit. The first also ends when the setup is cancelled, with BAS_E_ABORTED; the second answers
  // KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT for an answer under another name.
  KivBasResult WaitUnlessCanceled();
  KivBasResult Wait(KivBasString& json);

 private:
  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;

  template <typename WaitFor>
  KivBasResult Remind(WaitFor wait_for) const {
    for (uint32_t intervals = 1;; ++intervals) {
      const KivBasResult waited = wait_for(reminder_interval_ms_);
      if (waited != BAS_W_TIMEOUT) return waited;
      KIV_TRACE_INFO(logger_, L"still running", product_, event_, intervals * reminder_interval_ms_ / kSecond);
    }
  }
  KivBasResult WaitUnlessCanceledFor(uint32_t timeout_ms);

  static constexpr uint32_t kSecond = 1'000;

  const KivBasStringView product_;
  const KivBasStringView event_;
  KivFmwProductApiManager& products_;
  const KivNamedLogger logger_;
  const uint32_t reminder_interval_ms_;
  KivBasEvent answered_;
  KivBasEvent canceled_;
  KivBasCriticalSection lock_;
  KivBasString json_;
  KivBasResult answered_as_ = BAS_OK;
  // Last, so that no event meets an object that is half gone.
  KivSetupSubscription subscription_;
};
