#include "api/json/product_bodies.h"

#include "api/json/members.h"
#include "base/containers/tree.h"

namespace {

struct GuidForm {
  static KivBasResult Write(const KivBasGuid& guid, KivBasVariant& value) {
    KivBasString text;
    KIV_TRY(guid.ToString(text));
    return value.Set(std::move(text));
  }
  static KivBasResult Read(const KivBasVariant& value, KivBasGuid& guid) {
    return value.IsString() ? KivBasGuid::Parse(value.Text(), guid) : BAS_E_INVALID_DATA;
  }
};

struct DescriptionForm {
  static constexpr KivJsonObject kMembers{KivJsonTextMember{L"address"}, KivJsonTextMember{L"path"},
                                          KivJsonMember<GuidForm>{L"guid"}, KivJsonTextMember{L"binary32bit"},
                                          KivJsonTextMember{L"binary64bit"}};

  static KivBasResult Write(const KivSetupApiDescription& api, KivBasVariant& value) {
    return kMembers.Build(value, api.address, api.path, api.guid, api.binary32bit, api.binary64bit);
  }
  static KivBasResult Read(const KivBasVariant& value, KivSetupApiDescription& api) {
    return kMembers.Read(value, api.address, api.path, api.guid, api.binary32bit, api.binary64bit);
  }
};

constexpr KivJsonObject kComponent{KivJsonTextMember{L"name"}, KivJsonMember<KivJsonTruncated<>>{L"version"}};
constexpr KivJsonObject kHeader{KivJsonTextMember{L"fieldName"}, KivJsonTextMember{L"data"}};
constexpr KivJsonObject kProperty{KivJsonTextMember{L"property"}, KivJsonTextMember{L"value"}};

constexpr KivJsonBody kApiInfo{KivJsonMember<DescriptionForm>{L"product_api"},
                               KivJsonMember<DescriptionForm>{L"engine_api"}};
constexpr KivJsonBody kProductInfo{KivJsonBoolMember{L"standalone"}, KivJsonBoolMember{L"installed"},
                                   KivJsonTextMember{L"version"}};
constexpr KivJsonBody kProductIds{kJsonProductIds};
constexpr KivJsonBody kComponents{KivJsonListMember<KivJsonPair<kComponent>>{L"components"}};
constexpr KivJsonBody kSetupMode{KivJsonMember<KivJsonUnsigned<KivSetupMode::kUpdate>>{L"setup_mode"}};
constexpr KivJsonBody kHttpHeaders{KivJsonListMember<KivJsonPair<kHeader>>{L"http_headers"}};
constexpr KivJsonBody kProperties{KivJsonListMember<KivJsonPair<kProperty>>{L"properties"}};
constexpr KivJsonBody kSetupFilesPath{KivJsonTextMember{L"setup_files_path"},
                                      KivJsonListMember<KivJsonPair<kComponent>>{L"components"}};

// Names are compared as they are written, letter case included.
KivBasResult CheckNamesDiffer(const KivBasStringPairList& headers) {
  KivBasSet<KivBasStringView> names;
  for (const auto& [name, value] : headers) {
    const KivBasResult added = names.Insert(name.View());
    KIV_TRY(added);
    if (added == BAS_S_ALREADY_PRESENT) return BAS_E_INVALID_DATA;
  }
  return BAS_OK;
}

}  // namespace

KivBasResult SetupJsonWriteApiInfo(const KivSetupApiInfo& info, KivBasStringBuffer json) {
  return kApiInfo.Write(json, info.product_api, info.engine_api);
}

KivBasResult SetupJsonReadApiInfo(KivBasStringView json, KivSetupApiInfo& info) {
  return kApiInfo.Read(json, info.product_api, info.engine_api);
}

KivBasResult SetupJsonWriteProductInfo(bool standalone, bool installed, KivBasStringView version,
                                       KivBasStringBuffer json) {
  return kProductInfo.Write(json, standalone, installed, version);
}

KivBasResult SetupJsonReadProductInfo(KivBasStringView json, bool& standalone, bool& installed,
                                      KivBasStringBuffer version) {
  return kProductInfo.Read(json, standalone, installed, version);
}

KivBasResult SetupJsonWriteProductIds(const KivBasStringVector& ids, KivBasStringBuffer json) {
  return kProductIds.Write(json, ids);
}

KivBasResult SetupJsonReadProductIds(KivBasStringView json, KivBasStringVector& ids) {
  return kProductIds.Read(json, ids);
}

KivBasResult SetupJsonWriteComponents(const KivBasStringMap<uint32_t>& components, KivBasStringBuffer json) {
  return kComponents.Write(json, components);
}

KivBasResult SetupJsonReadComponents(KivBasStringView json, KivBasStringMap<uint32_t>& components) {
  return kComponents.Read(json, components);
}

KivBasResult SetupJsonBuildSetupMode(KivSetupMode mode, KivBasVariant& body) { return kSetupMode.Build(body, mode); }

KivBasResult SetupJsonWriteSetupMode(KivSetupMode mode, KivBasStringBuffer json) {
  return kSetupMode.Write(json, mode);
}

KivBasResult SetupJsonReadSetupMode(KivBasStringView json, KivSetupMode& mode) { return kSetupMode.Read(json, mode); }

KivBasResult SetupJsonBuildHttpHeaders(const KivBasStringPairList& headers, KivBasVariant& body) {
  KIV_TRY(CheckNamesDiffer(headers));
  return kHttpHeaders.Build(body, headers);
}

KivBasResult SetupJsonReadHttpHeaders(KivBasStringView json, KivBasStringPairList& headers) {
  KIV_TRY(kHttpHeaders.Read(json, headers));
  return CheckNamesDiffer(headers);
}

KivBasResult SetupJsonBuildProperties(const KivBasStringPairList& properties, KivBasVariant& body) {
  return kProperties.Build(body, properties);
}

KivBasResult SetupJsonReadProperties(KivBasStringView json, KivBasStringPairList& properties) {
  return kProperties.Read(json, properties);
}

KivBasResult SetupJsonBuildSetupFilesPath(KivBasStringView path, const KivBasStringMap<uint32_t>& builds,
                                          KivBasVariant& body) {
  return kSetupFilesPath.Build(body, path, builds);
}

KivBasResult SetupJsonReadSetupFilesPath(KivBasStringView json, KivBasStringBuffer path,
                                         KivBasStringMap<uint32_t>& builds) {
  return kSetupFilesPath.Read(json, path, builds);
}
