#include "engine/phases/product_order.h"

#include "api/json/product_bodies.h"
#include "api/names.h"
#include "base/containers/tree.h"
#include "engine/products/product_api_manager.h"

namespace {

using Remaining = KivBasMap<KivBasStringView, const KivBasStringVector*>;

bool HasDependent(const Remaining& remaining, KivBasStringView name) {
  for (const auto& product : remaining)
    if (product.value->Contains(name)) return true;
  return false;
}

}  // namespace

KivBasResult SetupQueryRequiredProducts(KivFmwProductApiManager& manager, KivBasStringView product,
                                        KivBasStringVector& required) {
  KivBasString json;
  KIV_TRY(manager.QueryProductInfo(kQueryRequiredProducts, product, json));
  return SetupJsonReadProductIds(json, required);
}

KivBasResult SetupQueryDependencies(KivFmwProductApiManager& manager, KivSetupProductDependencies& dependencies) {
  KivBasStringVector names;
  KIV_TRY(manager.GetProductNames(names));
  for (KivBasString& name : names) {
    KivSetupProductDependency product{std::move(name)};
    KIV_TRY(SetupQueryRequiredProducts(manager, product.name, product.required));
    KIV_TRY(dependencies.PushBack(std::move(product)));
  }
  return BAS_OK;
}

KivBasResult KivSetupProductOrder::Order(const KivSetupProductDependencies& products, Direction direction,
                                         KivBasStringVector& ordered) {
  Remaining remaining;
  for (const auto& [name, required] : products) KIV_TRY(remaining.Insert(name.View(), &required));

  KivBasStringVector result;
  while (!remaining.IsEmpty()) {
    const size_t before = remaining.Size();
    for (auto product = remaining.begin(); product;) {
      if (HasDependent(remaining, product->key)) {
        ++product;
        continue;
      }
      KIV_TRY(result.Insert(direction == kRequiredFirst ? 0 : result.Size(), product->key));
      product = remaining.EraseNode(product);
    }
    if (remaining.Size() == before) return BAS_E_INVALID_DATA;
  }
  ordered.Swap(result);
  return BAS_OK;
}
