#include "engine/prepare/event_waiter.h"

#include "api/events_hub.h"
#include "api/json/event_bodies.h"
#include "api/names.h"
#include "log/trace_failure.h"

KivBasResult KivSetupEventWaiter::Subscribe(KivSetupApiEvents& hub) { return hub.Subscribe(*this, subscription_); }

KivBasResult KivSetupEventWaiter::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  if (!SetupIsEngineEvent(source, name, name_)) return BAS_OK;
  KIV_TRACE_DEBUG(logger_, source, name, json);
  KivBasCsGuard guard(lock_);
  if (received_) {
    KIV_TRACE_ERROR(logger_, L"repeated event", name);
    return BAS_OK;
  }
  KIV_TRY(json_.Assign(json));
  KIV_TRY_TRACED(logger_, ReadOutcome(), json);
  received_ = true;
  return BAS_OK;
}

KivBasResult KivSetupEventWaiter::GetResult(KivBasResult& result, bool& canceled) {
  KivBasCsGuard guard(lock_);
  KIV_TRY(CheckReceived());
  result = result_;
  canceled = canceled_;
  return BAS_OK;
}

KivBasResult KivSetupEventWaiter::GetData(KivBasStringBuffer json) {
  KivBasCsGuard guard(lock_);
  KIV_TRY(CheckReceived());
  return json.Assign(json_);
}

KivBasResult KivSetupEventWaiter::ReadOutcome() {
  if (name_ == kEventSelfUpdateFinished) return BAS_OK;
  if (name_ == kEventPackageFinished) return SetupJsonReadPackageResult(json_, result_, canceled_);
  if (name_ != kEventExecFinished) return SetupJsonReadStepFinished(json_, result_, canceled_);
  KivSetupRestartMode restart{};
  return SetupJsonReadExecFinished(json_, result_, restart, canceled_);
}

KivBasResult KivSetupEventWaiter::CheckReceived() const {
  if (received_) return BAS_OK;
  KIV_TRACE_ERROR(logger_, L"no event", name_);
  return BAS_E_INVALID_DATA;
}
