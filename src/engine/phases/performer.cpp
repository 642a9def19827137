#include "engine/phases/performer.h"

#include "api/json/product_bodies.h"
#include "api/names.h"
#include "api/results.h"
#include "engine/phases/prod_executor.h"
#include "engine/phases/product_order.h"
#include "engine/products/product_api_manager.h"

KivBasResult KivSetupPerformer::Perform(const KivBasStringVector& ordered, KivSetupMode mode, KivSetupPass pass) {
  const bool removing = mode == KivSetupMode::kUninstall;
  KivSetupProdExecutor executor(context_);

  for (const KivBasString& product : ordered) {
    KIV_TRACE_DEBUG(logger_, product);
    if (removing || CheckRequiredProducts(product)) {
      const KivBasResult result = executor.Execute(product, pass);
      KIV_TRACE_IF_FAILED(logger_, kError, result, product);
      if (result == BAS_E_ABORTED) return result;
      if (Failed(result) && removing) break;
      if (Succeeded(result)) KIV_TRY(succeeded_.Insert(product));
    } else {
      KIV_TRACE_IF_FAILED(logger_, kError, Skip(product), product);
    }
    if (MustRestartAtOnce()) return BAS_OK;
    if (IsCanceled()) return BAS_E_ABORTED;
  }

  if (succeeded_.Size() == ordered.Size()) return BAS_OK;
  return succeeded_.IsEmpty() ? KIV_E_SETUP_ALL_PRODUCTS_FAILED : KIV_W_SETUP_SOME_PRODUCTS_FAILED;
}

bool KivSetupPerformer::CheckRequiredProducts(KivBasStringView product) const {
  KivBasStringVector required;
  if (const KivBasResult result = SetupQueryRequiredProducts(products(), product, required); Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, product);
    return false;
  }
  for (const KivBasString& name : required) {
    if (succeeded_.Contains(name)) continue;
    KIV_TRACE_ERROR(logger_, KIV_E_SETUP_REQUIRED_PRODUCT_MISSING, product, name);
    return false;
  }
  return true;
}

KivBasResult KivSetupPerformer::Skip(KivBasStringView product) const {
  KivBasString json;
  KIV_TRY(SetupJsonWriteSetupMode(KivSetupMode::kNone, json));
  return products().RunProductCommand(kCommandMode, json, product);
}

bool KivSetupPerformer::MustRestartAtOnce() const {
  return variables().GetRestartMode() == KivSetupRestartMode::kAtOnce;
}
