#include "engine/phases/product_answer.h"

#include "api/events_hub.h"
#include "api/names.h"
#include "api/results.h"
#include "base/sync/wait_set.h"
#include "engine/products/product_api_manager.h"

KivBasResult KivSetupProductAnswer::Expect(KivSetupApiEvents& hub) {
  KIV_TRY(lock_.Initialize());
  KIV_TRY(answered_.Create(KivBasEventReset::kManual));
  KIV_TRY(canceled_.Create(KivBasEventReset::kManual));
  return hub.Subscribe(*this, subscription_);
}

KivBasResult KivSetupProductAnswer::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  if (SetupIsEngineEvent(source, name, kEventCancel)) return canceled_.Set();
  if (name != event_) return BAS_OK;
  if (source != product_) {
    if (source.IsEmpty() || products_.Holds(source)) return BAS_OK;
    KIV_TRACE_ERROR(logger_, KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT, product_, source, event_);
    KivBasCsGuard guard(lock_);
    answered_as_ = KIV_E_SETUP_MODULE_OF_ANOTHER_PRODUCT;
    return answered_.Set();
  }
  KivBasCsGuard guard(lock_);
  // Without its text the answer is unreadable, but it still ends the wait.
  (void)json_.Assign(json);
  return answered_.Set();
}

KivBasResult KivSetupProductAnswer::WaitUnlessCanceledFor(uint32_t timeout_ms) {
  KivBasWaitSet events;
  KIV_TRY(events.Add(answered_));
  KIV_TRY(events.Add(canceled_));
  KivBasWaitHandle* signalled = nullptr;
  const KivBasResult waited = events.WaitAny(timeout_ms, &signalled);
  if (Failed(waited) || waited == BAS_W_TIMEOUT) return waited;
  return signalled == &canceled_ ? BAS_E_ABORTED : BAS_OK;
}

KivBasResult KivSetupProductAnswer::WaitUnlessCanceled() {
  return Remind([this](uint32_t timeout_ms) { return WaitUnlessCanceledFor(timeout_ms); });
}

KivBasResult KivSetupProductAnswer::Wait(KivBasString& json) {
  KIV_TRY(Remind([this](uint32_t timeout_ms) { return answered_.Wait(timeout_ms); }));
  KivBasCsGuard guard(lock_);
  KIV_TRY(answered_as_);
  return json.Assign(json_);
}
