#include "engine/phases/execution_calculator.h"

#include "engine/phases/product_order.h"
#include "engine/products/product_queries.h"

KivBasResult KivSetupExecutionCalculator::Calculate(KivBasStringVector& ordered, KivSetupMode& mode) const {
  mode = KivSetupMode::kNone;
  KivSetupProductDependencies dependencies;
  KIV_TRY_TRACED(logger_, SetupQueryDependencies(products(), dependencies));

  KivSetupMode common = KivSetupMode::kNone;
  KivBasStringSet selected;
  for (const KivSetupProductDependency& product : dependencies) {
    KivSetupMode wanted = KivSetupMode::kNone;
    KIV_TRY_TRACED(logger_, SetupQueryProductMode(products(), product.name, wanted), product.name);
    KIV_TRACE_DEBUG(logger_, product.name, static_cast<uint32_t>(wanted));
    if (wanted == KivSetupMode::kNone) continue;
    if (common != KivSetupMode::kNone && wanted != common) return BAS_E_INVALID_DATA;
    common = wanted;
    KIV_TRY(selected.Insert(product.name));
  }
  if (common > KivSetupMode::kUpdate) return BAS_E_INVALIDARG;

  // The products that take no part are ordered too, since a requirement may lead through one of them.
  const auto direction = common == KivSetupMode::kUninstall ? KivSetupProductOrder::kDependentsFirst
                                                            : KivSetupProductOrder::kRequiredFirst;
  KIV_TRY_TRACED(logger_, KivSetupProductOrder::Order(dependencies, direction, ordered));
  ordered.EraseIf([&](const KivBasString& name) { return !selected.Contains(name); });
  for (const KivBasString& name : ordered) KIV_TRACE_INFO(logger_, name, static_cast<uint32_t>(common));
  mode = common;
  return BAS_OK;
}
