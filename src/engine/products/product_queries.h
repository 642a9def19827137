#pragma once

#include "api/modes.h"
#include "base/text/string.h"

class KivFmwProductApiManager;

// A product's answer to "product_info".
struct KivSetupProductInfo {
  bool standalone = false;
  bool installed = false;
  KivBasString version;
};

KivBasResult SetupQueryProductInfo(KivFmwProductApiManager& manager, KivBasStringView product,
                                   KivSetupProductInfo& info);
// A product's answer to "mode".
KivBasResult SetupQueryProductMode(KivFmwProductApiManager& manager, KivBasStringView product, KivSetupMode& mode);

// Both tell the products in their order, up to the first that fails.
KivBasResult SetupSetProductModes(KivFmwProductApiManager& manager, const KivBasStringVector& products,
                                  KivSetupMode mode);
KivBasResult SetupSetAllProductModes(KivFmwProductApiManager& manager, KivSetupMode mode);
