// Compiled once for each product, with its name and the names of those that it requires.

#include <initializer_list>

#include "product.h"

KivBasResult SampleCreateProduct(KivBasRefPtr<KivFmwProductApi>& product) {
  KivBasString name;
  KIV_TRY(name.Assign(SAMPLE_NAME));
  KivBasStringVector required;
  for (const KivBasStringView other : std::initializer_list<KivBasStringView>{SAMPLE_REQUIRES}) {
    KIV_TRY(required.PushBack(other));
  }
  return product.Create<KivSampleProduct>(std::move(name), std::move(required));
}
