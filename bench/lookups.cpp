// Where one list is looked up in another, four times as many against once: the headers that a product keeps, stored,
// read back and merged into the setup's own for its next download; and the order of products that require one another.

#include <cstdio>

#include "api/json/product_bodies.h"
#include "api/json/text.h"
#include "bench/support/measure.h"
#include "engine/download/request_headers.h"
#include "engine/phases/product_order.h"
#include "system/startup/base_init.h"

namespace {

constexpr size_t kHeaders = 7'500;
constexpr size_t kProducts = 8'192;
constexpr double kTarget = 5;

// Empty headers named in hexadecimal, as a reply may send them.
KivBasStringPairList MakeHeaders(size_t count) {
  KivBasStringPairList headers;
  for (size_t index = 0; index < count; ++index) {
    KivBasString name;
    Require(name.Format(L"%x", static_cast<uint32_t>(index)));
    Require(KivBasAppendPair(headers, name, L""));
  }
  return headers;
}

void KeepAndSendAgain(const KivBasStringPairList& reply) {
  KivBasVariant body;
  KivBasString json;
  Require(SetupJsonBuildHttpHeaders(reply, body));
  Require(SetupJsonToText(body, json));
  KivBasStringPairList stored, headers;
  Require(SetupJsonReadHttpHeaders(json, stored));
  Require(KivBasAppendPair(headers, L"User-Agent", L"setup"));
  Require(SetupMergeHeaders(stored, headers));
}

// Each requires the one whose number is half its own, as a tree, and a product that is not there.
KivSetupProductDependencies MakeProducts(size_t count) {
  KivSetupProductDependencies products;
  for (size_t index = 0; index < count; ++index) {
    KivSetupProductDependency product;
    Require(product.name.Format(L"p%u", static_cast<uint32_t>(index)));
    Require(product.required.PushBack(L"gone"));
    if (index > 0) {
      KivBasString parent;
      Require(parent.Format(L"p%u", static_cast<uint32_t>((index - 1) / 2)));
      Require(product.required.PushBack(std::move(parent)));
    }
    Require(products.PushBack(std::move(product)));
  }
  return products;
}

void Order(const KivSetupProductDependencies& products) {
  KivBasStringVector ordered;
  Require(KivSetupProductOrder::Order(products, KivSetupProductOrder::kRequiredFirst, ordered));
}

}  // namespace

int wmain() {
  Require(BasFrameworkInit());
  const KivBasStringPairList fewer = MakeHeaders(kHeaders), more = MakeHeaders(kHeaders * kGrowthSizeRatio);
  Compare(
      "headers kept and sent again, four times as many / once", kTarget, [&] { KeepAndSendAgain(more); },
      [&] { KeepAndSendAgain(fewer); });
  const KivSetupProductDependencies some = MakeProducts(kProducts), many = MakeProducts(kProducts * kGrowthSizeRatio);
  Compare(
      "products ordered, four times as many / once", kTarget, [&] { Order(many); }, [&] { Order(some); });
  return 0;
}
