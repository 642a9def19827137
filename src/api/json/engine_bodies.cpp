#include "api/json/engine_bodies.h"

#include "api/json/members.h"
#include "api/product_name.h"

namespace {

struct ProductName : KivJsonText {
  static KivBasResult Read(const KivBasVariant& value, KivBasString& name) {
    KIV_TRY(KivJsonText::Read(value, name));
    return SetupCheckProductName(name);
  }
};

constexpr KivJsonObject kInstalledProduct{kJsonId, KivJsonBoolMember{L"installed"}};

constexpr KivJsonBody kUiFilesDirs{KivJsonTextMember{L"ui_dll_dir"}, KivJsonTextMember{L"chromium_dll_dir"}};
constexpr KivJsonBody kInstallBaseDir{KivJsonTextMember{L"install_base_dir"}};
constexpr KivJsonBody kCheckResult{
    KivJsonMember<KivJsonTruncated<KivSetupCheckResult::kAlreadyRunning>>{kJsonResult.name}};
constexpr KivJsonBody kComputerName{KivJsonTextMember{L"computer_name"}};
constexpr KivJsonBody kBeta{KivJsonBoolMember{L"beta"}};
constexpr KivJsonBody kProductsInfo{KivJsonListMember<KivJsonPair<kInstalledProduct>>{kJsonProductIds.name}};
constexpr KivJsonBody kLegalDocDir{KivJsonTextMember{L"legal_doc_dir"}};
constexpr KivJsonObject kProductNames{kJsonProductIds};
constexpr KivJsonBody kCommandLine{KivJsonTextMember{L"command_line"}};
constexpr KivJsonBody kProducts{KivJsonListMember<ProductName>{kJsonProductIds.name}};
constexpr KivJsonBody kBase64Data{KivJsonTextMember{L"base64data"}};
constexpr KivJsonBody kRestartParams{KivJsonBoolMember{L"closeapps"}, KivJsonMember<KivJsonTruncated<>>{L"timeout"}};

}  // namespace

KivBasResult SetupJsonBuildUiFilesDirs(KivBasStringView ui_dll_dir, KivBasStringView chromium_dll_dir,
                                       KivBasVariant& body) {
  return kUiFilesDirs.Build(body, ui_dll_dir, chromium_dll_dir);
}

KivBasResult SetupJsonWriteUiFilesDirs(KivBasStringView ui_dll_dir, KivBasStringView chromium_dll_dir,
                                       KivBasStringBuffer json) {
  return kUiFilesDirs.Write(json, ui_dll_dir, chromium_dll_dir);
}

KivBasResult SetupJsonReadUiFilesDirs(KivBasStringView json, KivBasStringBuffer ui_dll_dir,
                                      KivBasStringBuffer chromium_dll_dir) {
  return kUiFilesDirs.Read(json, ui_dll_dir, chromium_dll_dir);
}

KivBasResult SetupJsonBuildInstallBaseDir(KivBasStringView dir, KivBasVariant& body) {
  return kInstallBaseDir.Build(body, dir);
}

KivBasResult SetupJsonWriteInstallBaseDir(KivBasStringView dir, KivBasStringBuffer json) {
  return kInstallBaseDir.Write(json, dir);
}

KivBasResult SetupJsonReadInstallBaseDir(KivBasStringView json, KivBasStringBuffer dir) {
  return kInstallBaseDir.Read(json, dir);
}

KivBasResult SetupJsonBuildCheckResult(KivSetupCheckResult result, KivBasVariant& body) {
  return kCheckResult.Build(body, result);
}

KivBasResult SetupJsonReadCheckResult(KivBasStringView json, KivSetupCheckResult& result) {
  return kCheckResult.Read(json, result);
}

KivBasResult SetupJsonBuildComputerName(KivBasStringView name, KivBasVariant& body) {
  return kComputerName.Build(body, name);
}

KivBasResult SetupJsonBuildBeta(bool beta, KivBasVariant& body) { return kBeta.Build(body, beta); }

KivBasResult SetupJsonBuildProductsInfo(const KivBasStringMap<bool>& installed, KivBasVariant& body) {
  return kProductsInfo.Build(body, installed);
}

KivBasResult SetupJsonBuildLegalDocDir(KivBasStringView dir, KivBasVariant& body) {
  return kLegalDocDir.Build(body, dir);
}

KivBasResult SetupJsonBuildProductNames(const KivBasStringVector& names, KivBasVariant& body) {
  return kProductNames.Build(body, names);
}

KivBasResult SetupJsonWriteCommandLine(KivBasStringView command_line, KivBasStringBuffer json) {
  return kCommandLine.Write(json, command_line);
}

KivBasResult SetupJsonReadCommandLine(KivBasStringView json, KivBasStringBuffer command_line) {
  return kCommandLine.Read(json, command_line);
}

KivBasResult SetupJsonBuildProducts(const KivBasStringVector& names, KivBasVariant& body) {
  return kProducts.Build(body, names);
}

KivBasResult SetupJsonReadProducts(KivBasStringView json, KivBasStringVector& names) {
  return kProducts.Read(json, names);
}

KivBasResult SetupJsonBuildBase64Data(KivBasStringView data, KivBasVariant& body) {
  return kBase64Data.Build(body, data);
}

KivBasResult SetupJsonReadBase64Data(KivBasStringView json, KivBasStringBuffer data) {
  return kBase64Data.Read(json, data);
}

KivBasResult SetupJsonReadRestartParams(KivBasStringView json, bool& close_apps, int32_t& timeout) {
  return kRestartParams.Read(json, close_apps, timeout);
}
