#pragma once

// What the engine and a product's module ask and tell each other. api/json/text.h has the rules for all bodies. Lists
// are read by adding to what they hold.

#include "api/json/text.h"
#include "api/modes.h"
#include "base/guid.h"

// Where an object of a product is to be had.
struct KivSetupApiDescription {
  // The name of an endpoint.
  KivBasString address;
  // The module's folder.
  KivBasString path;
  // The bytes of the class id as they lie in memory: std::bit_cast makes one of the other.
  KivBasGuid guid;
  KivBasString binary32bit;
  KivBasString binary64bit;
};

// When a request for the address of `product_api` reaches the worker, it creates the object that `engine_api` names.
struct KivSetupApiInfo {
  KivSetupApiDescription product_api;
  KivSetupApiDescription engine_api;
};

// "api_info"
KivBasResult SetupJsonWriteApiInfo(const KivSetupApiInfo& info, KivBasStringBuffer json);
KivBasResult SetupJsonReadApiInfo(KivBasStringView json, KivSetupApiInfo& info);

// "product_info"
KivBasResult SetupJsonWriteProductInfo(bool standalone, bool installed, KivBasStringView version,
                                       KivBasStringBuffer json);
KivBasResult SetupJsonReadProductInfo(KivBasStringView json, bool& standalone, bool& installed,
                                      KivBasStringBuffer version);

// "required_products"
KivBasResult SetupJsonWriteProductIds(const KivBasStringVector& ids, KivBasStringBuffer json);
KivBasResult SetupJsonReadProductIds(KivBasStringView json, KivBasStringVector& ids);

// "component_list": versions by name. A name that comes twice keeps the later one.
KivBasResult SetupJsonWriteComponents(const KivBasStringMap<uint32_t>& components, KivBasStringBuffer json);
KivBasResult SetupJsonReadComponents(KivBasStringView json, KivBasStringMap<uint32_t>& components);

// "mode", as an answer and as a command.
KivBasResult SetupJsonBuildSetupMode(KivSetupMode mode, KivBasVariant& body);
KivBasResult SetupJsonWriteSetupMode(KivSetupMode mode, KivBasStringBuffer json);
KivBasResult SetupJsonReadSetupMode(KivBasStringView json, KivSetupMode& mode);

// "http_header", as an answer and as a parameter. A list that holds a field name twice gives BAS_E_INVALID_DATA.
KivBasResult SetupJsonBuildHttpHeaders(const KivBasStringPairList& headers, KivBasVariant& body);
KivBasResult SetupJsonReadHttpHeaders(KivBasStringView json, KivBasStringPairList& headers);

// "properties"
KivBasResult SetupJsonBuildProperties(const KivBasStringPairList& properties, KivBasVariant& body);
KivBasResult SetupJsonReadProperties(KivBasStringView json, KivBasStringPairList& properties);

// "setup_files_path": the folder, and the build of each component whose files lie in it, listed as in "component_list".
// A module records the builds with the files, so that its "component_list" names those that it has installed.
KivBasResult SetupJsonBuildSetupFilesPath(KivBasStringView path, const KivBasStringMap<uint32_t>& builds,
                                          KivBasVariant& body);
KivBasResult SetupJsonReadSetupFilesPath(KivBasStringView json, KivBasStringBuffer path,
                                         KivBasStringMap<uint32_t>& builds);
