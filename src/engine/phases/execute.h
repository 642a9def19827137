#pragma once

#include "engine/phases/step.h"

// Only the first pass over the products counts for the statistics. Later ones remove what the clean-up found unneeded.
enum class KivSetupPass { kFirst, kLater };

// One pass of "execute": finds the products and their mode, installs or updates the setup itself if the mode asks for
// it, and runs the products. The worker must be running. It raises no event of its own.
class KivSetupExecute final : KivSetupStep {
 public:
  explicit KivSetupExecute(KivSetupResourceHolder& context) : KivSetupStep(context, L".SETUPEXECUTE") {}

  KivBasResult Run(KivSetupPass pass);
};
