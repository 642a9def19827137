#include "engine/prepare/sub_actions.h"

#include "api/json/text.h"
#include "api/names.h"
#include "base/json/variant.h"
#include "engine/prepare/event_waiter.h"
#include "log/trace_failure.h"

KivBasResult KivSetupSubActions::RunSelfUpdate(KivSetupSelfUpdateResult& update) {
  KivSetupEventWaiter waiter(kEventSelfUpdateFinished, logger_);
  KIV_TRY(RunSubAction(kCommandSelfUpdate, {}, waiter));
  KivBasString json;
  KIV_TRY(waiter.GetData(json));
  KIV_TRACE_DETAIL(logger_, json);
  return SetupJsonReadSelfUpdateFinished(json, update);
}

KivBasResult KivSetupSubActions::RunPrepareUi(KivSetupStepOutcome& outcome) {
  return RunStep(kCommandPrepareUi, {}, kEventPrepareUiFinished, outcome);
}

KivBasResult KivSetupSubActions::RunPrepareSetup(const KivBasStringVector& products, KivSetupStepOutcome& outcome) {
  KivBasVariant data;
  KIV_TRY(SetupJsonBuildProducts(products, data));
  return RunStep(kCommandPrepareSetup, data, kEventPrepareSetupFinished, outcome);
}

KivBasResult KivSetupSubActions::RunExecute(KivSetupStepOutcome& outcome) {
  return RunStep(kCommandExecute, {}, kEventExecFinished, outcome);
}

KivBasResult KivSetupSubActions::RunPackage(KivBasStringView package_data, KivSetupStepOutcome& outcome) {
  KivBasVariant data;
  KIV_TRY(SetupJsonBuildBase64Data(package_data, data));
  return RunStep(kCommandPackage, data, kEventPackageFinished, outcome);
}

KivBasResult KivSetupSubActions::RunSubAction(KivBasStringView action, KivBasStringView json,
                                              KivSetupEventWaiter& waiter) {
  KIV_TRACE_DETAIL(logger_, action);
  KIV_TRY(waiter.Subscribe(hub_));
  handler_.HandleAction(action, json, {});
  return BAS_OK;
}

KivBasResult KivSetupSubActions::RunStep(KivBasStringView action, const KivBasVariant& data,
                                         KivBasStringView finished_event, KivSetupStepOutcome& outcome) {
  KivBasString json;
  if (!data.IsNull()) KIV_TRY(SetupJsonToText(data, json));
  KivSetupEventWaiter waiter(finished_event, logger_);
  KIV_TRY(RunSubAction(action, json, waiter));
  KIV_TRY(waiter.GetResult(outcome.result, outcome.canceled));
  KIV_TRACE_DETAIL(logger_, action, outcome.result, outcome.canceled);
  return BAS_OK;
}
