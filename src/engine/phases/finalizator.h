#pragma once

#include "engine/phases/step.h"

// "finalize": after an install, has the worker add the post-install packages of products.cfg to those that the suite
// has stored.
class KivSetupFinalizator final : KivSetupStep {
 public:
  explicit KivSetupFinalizator(KivSetupResourceHolder& context) : KivSetupStep(context, L".SETUPFINALIZATOR") {}

  KivBasResult Run();

 private:
  KivBasResult RecordPostInstallPackages() const;
  KivBasResult ReadPostInstallPackages(KivBasStringVector& packages) const;
};
