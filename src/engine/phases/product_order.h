#pragma once

#include "base/containers/tree.h"
#include "base/text/string.h"

class KivFmwProductApiManager;

// A product, and the products that it requires.
struct KivSetupProductDependency {
  KivBasString name;
  KivBasStringVector required;
};
using KivSetupProductDependencies = KivBasVector<KivSetupProductDependency>;

// For each name that products require, those products, in their order and each once. It holds views of their names.
using KivSetupDependents = KivBasMap<KivBasStringView, KivBasVector<KivBasStringView>>;
KivBasResult SetupIndexDependents(const KivSetupProductDependencies& products, KivSetupDependents& dependents);

KivBasResult SetupQueryRequiredProducts(KivFmwProductApiManager& manager, KivBasStringView product,
                                        KivBasStringVector& required);
// Of every loaded product, in the order of their names.
KivBasResult SetupQueryDependencies(KivFmwProductApiManager& manager, KivSetupProductDependencies& dependencies);

struct KivSetupProductOrder {
  enum Direction { kDependentsFirst, kRequiredFirst };

  // A cycle gives BAS_E_INVALID_DATA and leaves `ordered` alone. Required names that are not among the products count
  // for nothing.
  static KivBasResult Order(const KivSetupProductDependencies& products, Direction direction,
                            KivBasStringVector& ordered);
};
