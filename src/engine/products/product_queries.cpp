#include "engine/products/product_queries.h"

#include "api/names.h"
#include "api/worker/requests.h"
#include "engine/products/product_api_manager.h"
#include "log/trace_failure.h"

KivBasResult SetupQueryProductInfo(KivFmwProductApiManager& manager, KivBasStringView product,
                                   KivSetupProductInfo& info) {
  KivBasString json;
  KIV_TRY(manager.QueryProductInfo(kQueryProductInfo, product, json));
  return SetupJsonReadProductInfo(json, info.standalone, info.installed, info.version);
}

KivBasResult SetupQueryProductComponents(KivFmwProductApiManager& manager, KivBasStringView product,
                                         KivBasStringMap<uint32_t>& builds) {
  KivBasString json;
  KIV_TRY(manager.GetProductInfo(kInfoComponentList, product, json));
  return SetupJsonReadComponents(json, builds);
}

KivBasResult SetupQueryProductMode(KivFmwProductApiManager& manager, KivBasStringView product, KivSetupMode& mode) {
  KivBasString json;
  KIV_TRY(manager.GetProductInfo(kInfoMode, product, json));
  return SetupJsonReadSetupMode(json, mode);
}

KivBasResult SetupSetProductModes(KivFmwProductApiManager& manager, const KivBasStringVector& products,
                                  KivSetupMode mode, KivNamedLogger logger) {
  KivBasString json;
  KIV_TRY(SetupJsonWriteSetupMode(mode, json));
  for (const KivBasString& product : products) {
    KIV_TRY_TRACED(logger, manager.RunProductCommand(kCommandMode, json, product), product);
  }
  return BAS_OK;
}

KivBasResult SetupSetAllProductModes(KivFmwProductApiManager& manager, KivSetupMode mode, KivNamedLogger logger) {
  KivBasStringVector products;
  KIV_TRY(manager.GetProductNames(products));
  return SetupSetProductModes(manager, products, mode, logger);
}

KivBasResult SetupAnswerProductApiQuery(KivFmwProductApiManager& manager, uint32_t code, KivBasByteView payload,
                                        uint32_t& reply_code, KivBasStream& reply) {
  if (code != KivSetupProductApiQuery::kCode) return BAS_E_INVALID_DATA;
  KivSetupProductApiQuery query;
  KIV_TRY(KivSetupReadPayload(payload, query));
  KivSetupApiDescription api;
  KIV_TRY(manager.FindEngineApi(query.address, api));
  reply_code = code;
  return KivSetupWritePayload(KivSetupProductApiQuery{std::move(query.address), std::move(api.path), api.guid,
                                                      std::move(api.binary32bit), std::move(api.binary64bit)},
                              reply);
}
