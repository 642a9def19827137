#pragma once

#include "api/modes.h"
#include "base/containers/byte_view.h"
#include "base/containers/tree.h"
#include "base/streams/stream.h"
#include "base/text/string.h"
#include "log/trace.h"

class KivFmwProductApiManager;

// A product's answer to "product_info".
struct KivSetupProductInfo {
  bool standalone = false;
  bool installed = false;
  KivBasString version;
};

KivBasResult SetupQueryProductInfo(KivFmwProductApiManager& manager, KivBasStringView product,
                                   KivSetupProductInfo& info);
// A product's answer to "component_list": its components, each with the build that it has installed, 0 where it has
// none or cannot tell.
KivBasResult SetupQueryProductComponents(KivFmwProductApiManager& manager, KivBasStringView product,
                                         KivBasStringMap<uint32_t>& builds);
// A product's answer to "mode".
KivBasResult SetupQueryProductMode(KivFmwProductApiManager& manager, KivBasStringView product, KivSetupMode& mode);

// Both tell the products in their order, up to the first that fails, which is traced with its name to the logger.
KivBasResult SetupSetProductModes(KivFmwProductApiManager& manager, const KivBasStringVector& products,
                                  KivSetupMode mode, KivNamedLogger logger = {});
KivBasResult SetupSetAllProductModes(KivFmwProductApiManager& manager, KivSetupMode mode, KivNamedLogger logger = {});

// Answers the worker's request 101: where the engine's side of the product API at the query's address lies. The reply
// is the query with all but its address filled in. Another code gives BAS_E_INVALID_DATA and an address that no loaded
// product has FMW_E_NO_ENDPOINT; neither writes a reply.
KivBasResult SetupAnswerProductApiQuery(KivFmwProductApiManager& manager, uint32_t code, KivBasByteView payload,
                                        uint32_t& reply_code, KivBasStream& reply);
