#pragma once

#include "engine/components/component_data.h"
#include "engine/phases/step.h"

// "prepare_setup": gets the newest worker and product modules, leaves the worker's folder in svSetupWrkDir, and loads
// the module of every product that is installed or asked for.
class KivSetupPrepareSetup final : KivSetupStep {
 public:
  KivSetupPrepareSetup(KivSetupResourceHolder& context, KivSetupComponentData& components)
      : KivSetupStep(context, L".PREPARE_SETUP"), components_(components) {}

  KivBasResult Run(const KivBasStringVector& requested);

 private:
  KivBasResult PrepareFiles(const KivBasStringVector& requested);
  KivBasResult CollectProducts(const KivBasStringVector& requested, KivBasStringSet& names) const;
  KivBasResult UpdateModule(KivBasStringView product) const;
  KivBasResult LoadModule(KivBasStringView product) const;

  KivSetupComponentData& components_;
};
