#include "engine/phases/product_answer.h"

#include "api/events_hub.h"
#include "api/names.h"
#include "base/sync/wait_set.h"

KivBasResult KivSetupProductAnswer::Expect(KivSetupApiEvents& hub) {
  KIV_TRY(lock_.Initialize());
  KIV_TRY(answered_.Create(KivBasEventReset::kManual));
  KIV_TRY(canceled_.Create(KivBasEventReset::kManual));
  return hub.Subscribe(*this, subscription_);
}

KivBasResult KivSetupProductAnswer::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  if (name == kEventCancel) return canceled_.Set();
  if (source != product_ || name != event_) return BAS_OK;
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
  return json.Assign(json_);
}
