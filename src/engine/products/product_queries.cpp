#include "engine/products/product_queries.h"

#include "api/names.h"
#include "engine/products/product_api_manager.h"

KivBasResult SetupQueryProductInfo(KivFmwProductApiManager& manager, KivBasStringView product,
                                   KivSetupProductInfo& info) {
  KivBasString json;
  KIV_TRY(manager.QueryProductInfo(kQueryProductInfo, product, json));
  return SetupJsonReadProductInfo(json, info.standalone, info.installed, info.version);
}

KivBasResult SetupQueryProductMode(KivFmwProductApiManager& manager, KivBasStringView product, KivSetupMode& mode) {
  KivBasString json;
  KIV_TRY(manager.GetProductInfo(kInfoMode, product, json));
  return SetupJsonReadSetupMode(json, mode);
}

KivBasResult SetupSetProductModes(KivFmwProductApiManager& manager, const KivBasStringVector& products,
                                  KivSetupMode mode) {
  KivBasString json;
  KIV_TRY(SetupJsonWriteSetupMode(mode, json));
  for (const KivBasString& product : products) KIV_TRY(manager.RunProductCommand(kCommandMode, json, product));
  return BAS_OK;
}

KivBasResult SetupSetAllProductModes(KivFmwProductApiManager& manager, KivSetupMode mode) {
  KivBasStringVector products;
  KIV_TRY(manager.GetProductNames(products));
  return SetupSetProductModes(manager, products, mode);
}
