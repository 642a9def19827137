#include "engine/phases/product_order.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "api/json/product_bodies.h"
#include "api/names.h"
#include "base/containers/tree.h"
#include "engine/products/product_api_manager.h"

namespace {

constexpr size_t kNoRank = SIZE_MAX;

// A product by the place of its name among all of them, with how many of those that require it are not placed yet.
struct RankedProduct {
  KivBasStringView name;
  const KivBasStringVector* required = nullptr;
  size_t waiting_dependents = 0;
  // Its requirements are RequirementIndex::requirements[first_requirement, end_of_requirements).
  size_t first_requirement = 0;
  size_t end_of_requirements = 0;
  // The last product whose requirement of this one was counted, so that a name required twice counts once.
  size_t counted_for = kNoRank;
};

// The products in the order of their names, and for each the ranks of the products among them that it requires, each
// once. A name given twice keeps its last record; a required name of no record counts for nothing.
struct RequirementIndex {
  KivBasVector<RankedProduct> products;
  KivBasVector<size_t> requirements;

  KivBasResult Build(const KivSetupProductDependencies& records) {
    KivBasMap<KivBasStringView, size_t> ranks;
    for (size_t record = 0; record < records.Size(); ++record)
      KIV_TRY(ranks.Insert(records[record].name.View(), record));
    KIV_TRY(products.Reserve(ranks.Size()));
    for (auto& [name, place] : ranks) {
      KIV_TRY(products.PushBack({.name = name, .required = &records[place].required}));
      place = products.Size() - 1;
    }
    for (size_t rank = 0; rank < products.Size(); ++rank) {
      RankedProduct& product = products[rank];
      product.first_requirement = requirements.Size();
      for (const KivBasString& name : *product.required) {
        const size_t* required = ranks.FindValue(name.View());
        if (!required || products[*required].counted_for == rank) continue;
        products[*required].counted_for = rank;
        ++products[*required].waiting_dependents;
        KIV_TRY(requirements.PushBack(*required));
      }
      product.end_of_requirements = requirements.Size();
    }
    return BAS_OK;
  }
};

// Ranks, the smallest first.
class RankQueue {
 public:
  bool IsEmpty() const { return ranks_.IsEmpty(); }
  KivBasResult Push(size_t rank) {
    KIV_TRY(ranks_.PushBack(rank));
    std::push_heap(ranks_.begin(), ranks_.end(), std::greater<>());
    return BAS_OK;
  }
  size_t PopSmallest() {
    std::pop_heap(ranks_.begin(), ranks_.end(), std::greater<>());
    const size_t smallest = ranks_.Back();
    ranks_.PopBack();
    return smallest;
  }
  void Swap(RankQueue& other) { ranks_.Swap(other.ranks_); }

 private:
  KivBasVector<size_t> ranks_;
};

// Each pass walks the names in their order and places every product that no product still unplaced requires. A product
// that the pass frees on its way goes in the same pass when its name comes later, else in the next one.
KivBasResult PlaceInPasses(RequirementIndex& index, KivBasStringVector& placed) {
  KivBasVector<RankedProduct>& products = index.products;
  KIV_TRY(placed.Reserve(products.Size()));
  RankQueue this_pass, next_pass;
  for (size_t rank = 0; rank < products.Size(); ++rank)
    if (products[rank].waiting_dependents == 0) KIV_TRY(this_pass.Push(rank));
  while (placed.Size() < products.Size()) {
    if (this_pass.IsEmpty()) return BAS_E_INVALID_DATA;
    while (!this_pass.IsEmpty()) {
      const size_t rank = this_pass.PopSmallest();
      KIV_TRY(placed.PushBack(products[rank].name));
      for (size_t at = products[rank].first_requirement; at < products[rank].end_of_requirements; ++at) {
        const size_t required = index.requirements[at];
        if (--products[required].waiting_dependents == 0)
          KIV_TRY((required > rank ? this_pass : next_pass).Push(required));
      }
    }
    this_pass.Swap(next_pass);
  }
  return BAS_OK;
}

}  // namespace

KivBasResult SetupIndexDependents(const KivSetupProductDependencies& products, KivSetupDependents& dependents) {
  dependents.Clear();
  for (const auto& [name, required] : products) {
    for (const KivBasString& each : required) {
      KivSetupDependents::Iterator found;
      KIV_TRY(dependents.FindOrAdd(each.View(), found));
      KivBasVector<KivBasStringView>& those = found->value;
      if (those.IsEmpty() || those.Back() != name) KIV_TRY(those.PushBack(name.View()));
    }
  }
  return BAS_OK;
}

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
  RequirementIndex index;
  KIV_TRY(index.Build(products));
  KivBasStringVector result;
  KIV_TRY(PlaceInPasses(index, result));
  if (direction == kRequiredFirst) std::reverse(result.begin(), result.end());
  ordered.Swap(result);
  return BAS_OK;
}
