#include "engine/phases/product_answer.h"

#include "api/events_hub.h"
#include "api/names.h"
#include "base/sync/timeout.h"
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

KivBasResult KivSetupProductAnswer::WaitUnlessCanceled() {
  KivBasWaitSet events;
  KIV_TRY(events.Add(answered_));
  KIV_TRY(events.Add(canceled_));
  KivBasWaitHandle* signalled = nullptr;
  KIV_TRY(events.WaitAny(kInfinite, &signalled));
  return signalled == &canceled_ ? BAS_E_ABORTED : BAS_OK;
}

KivBasResult KivSetupProductAnswer::Wait(KivBasString& json) {
  KIV_TRY(answered_.Wait(kInfinite));
  KivBasCsGuard guard(lock_);
  return json.Assign(json_);
}
