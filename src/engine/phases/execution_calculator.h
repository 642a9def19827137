#pragma once

#include "api/modes.h"
#include "engine/phases/step.h"

// Asks the products what is to be done with them, and puts those that take part in order.
class KivSetupExecutionCalculator final : KivSetupStep {
 public:
  explicit KivSetupExecutionCalculator(KivSetupResourceHolder& context)
      : KivSetupStep(context, L".SETUPEXECUTIONCALCULATOR") {}

  // Products that want different modes give BAS_E_INVALID_DATA.
  KivBasResult Calculate(KivBasStringVector& ordered, KivSetupMode& mode) const;
};
