#pragma once

#include "api/json/event_bodies.h"
#include "engine/action_handler.h"
#include "log/trace.h"

class KivSetupApiEvents;
class KivSetupEventWaiter;

// What a step's "_finished" event said.
struct KivSetupStepOutcome {
  KivBasResult result = BAS_OK;
  bool canceled = false;
};

// Runs other actions in the middle of "prepare", on its thread and past the queue. A step's own failure is an outcome;
// these fail when the step gave none.
class KivSetupSubActions {
 public:
  KivSetupSubActions(KivSetupActionHandler& handler, KivSetupApiEvents& hub, KivNamedLogger logger)
      : handler_(handler), hub_(hub), logger_(logger) {}

  KivBasResult RunSelfUpdate(KivSetupSelfUpdateResult& update);
  KivBasResult RunPrepareUi(KivSetupStepOutcome& outcome);
  KivBasResult RunPrepareSetup(const KivBasStringVector& products, KivSetupStepOutcome& outcome);
  KivBasResult RunExecute(KivSetupStepOutcome& outcome);
  KivBasResult RunPackage(KivBasStringView package_data, KivSetupStepOutcome& outcome);

 private:
  KivBasResult RunSubAction(KivBasStringView action, KivBasStringView json, KivSetupEventWaiter& waiter);
  KivBasResult RunStep(KivBasStringView action, const KivBasVariant& data, KivBasStringView finished_event,
                       KivSetupStepOutcome& outcome);

  KivSetupActionHandler& handler_;
  KivSetupApiEvents& hub_;
  const KivNamedLogger logger_;
};
