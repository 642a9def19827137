#pragma once

#include "api/modes.h"
#include "engine/phases/execute.h"

// Runs the products of one pass in their order. A product is left out unless all that it requires have just succeeded;
// a removal instead ends at the first failure.
class KivSetupPerformer final : KivSetupStep {
 public:
  explicit KivSetupPerformer(KivSetupResourceHolder& context) : KivSetupStep(context, L".SETUPPERFORMER") {}

  // KIV_W_SETUP_SOME_PRODUCTS_FAILED, KIV_E_SETUP_ALL_PRODUCTS_FAILED, or BAS_E_ABORTED after a cancel. A product that
  // wants a restart at once ends the pass with success.
  KivBasResult Perform(const KivBasStringVector& ordered, KivSetupMode mode, KivSetupPass pass);

 private:
  bool CheckRequiredProducts(KivBasStringView product) const;
  KivBasResult Skip(KivBasStringView product) const;
  bool MustRestartAtOnce() const;

  KivBasStringSet succeeded_;
};
