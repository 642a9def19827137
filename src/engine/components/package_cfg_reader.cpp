#include "engine/components/package_cfg_reader.h"

#include "api/json/text.h"
#include "api/product_name.h"
#include "api/worker/proxies.h"
#include "base/json/json_reader.h"
#include "base/outcomes.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "engine/components/names.h"
#include "engine/components/protected_data.h"
#include "engine/variables.h"
#include "ipc/comm/router.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/text_files.h"

namespace {

constexpr KivBasStringView kDataVersion = L"data_version";
constexpr KivBasStringView kProducts = L"products";
constexpr KivBasStringView kName = L"name";
constexpr KivBasStringView kComponents = L"components";
constexpr KivBasStringView kComponentId = L"comp_id";
constexpr KivBasStringView kBuildNumber = L"build_number";
constexpr KivBasStringView kFiles = L"files";

KivBasStringView KeyOf(KivBasStringView product) { return product.IsEmpty() ? kSetupProduct : product; }

// `refused` becomes the file name that no file may have, if one is.
KivBasResult ReadComponent(const KivBasVariant& value, KivSetupPackageComponent& component, KivBasStringView& refused) {
  if (!value[kComponentId].IsString() || Failed(SetupCheckComponentName(value[kComponentId].Text())) ||
      !value[kBuildNumber].IsNumber())
    return BAS_E_INVALID_DATA;
  KIV_TRY(value[kBuildNumber].Get(component.build));
  const KivBasVariant* files = value.FindMember(kFiles);
  if (!files) return BAS_OK;
  if (!files->IsArray()) return BAS_E_INVALID_DATA;
  KIV_TRY(component.files.Reserve(files->AsArray()->Size()));
  for (const KivBasVariant& file : *files->AsArray()) {
    if (!file.IsString()) return BAS_E_INVALID_DATA;
    if (!KivBasIsSafeRelativeName(file.Text())) {
      refused = file.Text();
      return BAS_E_INVALID_DATA;
    }
    KIV_TRY(component.files.PushBack(file.Text()));
  }
  return BAS_OK;
}

KivBasResult WriteComponents(const KivSetupComponentMap& components, KivBasVariantArray& list) {
  for (const auto& [id, component] : components) {
    KivBasVariantArray files;
    for (const KivBasString& file : component.files) KIV_TRY(files.PushBack(file.View()));
    KivBasVariantObject object;
    KIV_TRY(object.SetMember(kComponentId, id.View()));
    KIV_TRY(object.SetMember(kBuildNumber, component.build));
    KIV_TRY(object.SetMember(kFiles, std::move(files)));
    KIV_TRY(list.PushBack(std::move(object)));
  }
  return BAS_OK;
}

KivBasResult BuildDocument(const KivSetupProductMap& products, KivBasVariant& document) {
  KivBasVariantArray list;
  for (const auto& [name, components] : products) {
    KivBasVariantArray written;
    KIV_TRY(WriteComponents(components, written));
    KivBasVariantObject product;
    KIV_TRY(product.SetMember(kName, name.View()));
    KIV_TRY(product.SetMember(kComponents, std::move(written)));
    KIV_TRY(list.PushBack(std::move(product)));
  }
  KivBasVariantObject root;
  KIV_TRY(root.SetMember(kDataVersion, 1));
  KIV_TRY(root.SetMember(kProducts, std::move(list)));
  return document.SetObject(std::move(root));
}

}  // namespace

KivBasResult SetupJsonToAsciiText(const KivBasVariant& document, KivBasString& text) {
  constexpr wchar_t kLastAscii = 0x7F;
  KivBasString json;
  KIV_TRY(SetupJsonToText(document, json));
  for (const wchar_t ch : json)
    KIV_TRY(ch <= kLastAscii ? text.PushBack(ch) : text.AppendFormat(L"\\u%04x", static_cast<uint32_t>(ch)));
  return BAS_OK;
}

KivBasResult SetupLoadBackupRecord(KivSetupPackageCfgReader& record, KivBasStringView path, KivNamedLogger logger) {
  KivBasString text;
  const KivBasResult read = SetupReadProtectedText(path, text, logger);
  return record.Take(path, read, std::move(text));
}

KivSetupPackageCfgReader::KivSetupPackageCfgReader(KivFmwMessageRouter* router, KivSetupVariables* variables,
                                                   KivNamedLogger logger)
    : logger_(logger), router_(KivBasShare(router)), variables_(KivBasShare(variables)) {}

KivSetupPackageCfgReader::~KivSetupPackageCfgReader() = default;

KivBasResult KivSetupPackageCfgReader::StartEmpty(KivBasStringView path) {
  products_.Clear();
  lists_the_file_ = false;
  KIV_TRY(path_.Assign(path));
  loaded_ = true;
  return BAS_OK;
}

KivBasResult KivSetupPackageCfgReader::Load(KivBasStringView path) {
  KIV_TRACE_DEBUG(logger_, path);
  KivBasString text;
  const KivBasResult read = KivBasReadTextFile(path, text);
  return Take(path, read, std::move(text));
}

KivBasResult KivSetupPackageCfgReader::Take(KivBasStringView path, KivBasResult read, KivBasString&& text) {
  KIV_TRY(StartEmpty(path));
  if (Failed(read)) {
    KIV_TRACE_INFO(logger_, read, path_);
    // A file that is not there names nothing, which the description may then say of it.
    lists_the_file_ = KivBasIsNotThere(read);
    return BAS_OK;
  }
  KivBasVariant document;
  {
    // The text goes before the products are read from the document.
    const KivBasString taken = std::move(text);
    loaded_ = false;
    KIV_TRY_TRACED(logger_, KivBasJsonParseObject(taken, document), path_);
  }
  KivSetupProductMap products;
  KIV_TRY_TRACED(logger_, Read(document, products), path_);
  products_.Swap(products);
  loaded_ = true;
  lists_the_file_ = true;
  return BAS_OK;
}

KivBasResult KivSetupPackageCfgReader::Read(const KivBasVariant& document, KivSetupProductMap& products) const {
  if (!document[kDataVersion].IsNumber() || document[kDataVersion].Text() != L"1" || !document[kProducts].IsArray())
    return BAS_E_INVALID_DATA;
  KivBasVector<KivBasStringView> names;
  for (const KivBasVariant& product : *document[kProducts].AsArray()) {
    KIV_TRY(ReadProduct(product, products));
    KIV_TRY(names.PushBack(product[kName].Text()));
  }
  // One folder and one module on Windows.
  return RefuseRepeats(names, {});
}

// A later one would take the earlier one's place without a word.
KivBasResult KivSetupPackageCfgReader::RefuseRepeats(const KivBasVector<KivBasStringView>& names,
                                                     KivBasStringView product) const {
  size_t earlier = 0;
  size_t later = 0;
  KIV_TRY(KivBasFindRepeatedName(names, earlier, later));
  if (later == kKivBasNotFound) return BAS_OK;
  KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA, path_, product, names[earlier], names[later]);
  return BAS_E_INVALID_DATA;
}

KivBasResult KivSetupPackageCfgReader::ReadProduct(const KivBasVariant& product, KivSetupProductMap& products) const {
  const KivBasStringView name = product[kName].Text();
  if (!product[kName].IsString() || !product[kComponents].IsArray()) return BAS_E_INVALID_DATA;
  if (Failed(SetupCheckListedProductName(name))) {
    KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA, path_, name);
    return BAS_E_INVALID_DATA;
  }
  KivSetupComponentMap components;
  KivBasVector<KivBasStringView> ids;
  for (const KivBasVariant& value : *product[kComponents].AsArray()) {
    KivSetupPackageComponent component;
    KivBasStringView refused;
    if (const KivBasResult read = ReadComponent(value, component, refused); Failed(read)) {
      KIV_TRACE_ERROR(logger_, read, path_, name, value[kComponentId].Text(), refused);
      return read;
    }
    KIV_TRY(ids.PushBack(value[kComponentId].Text()));
    bool complete = false;
    KIV_TRY(CheckFilesExist(name, component.files, complete));
    if (!complete) {
      KIV_TRACE_ERROR(logger_, BAS_E_FILE_NOT_FOUND, value[kComponentId].Text());
      continue;
    }
    KIV_TRY(components.Insert(value[kComponentId].Text(), std::move(component)));
  }
  KIV_TRY(RefuseRepeats(ids, name));
  return products.Insert(name, std::move(components));
}

KivBasResult KivSetupPackageCfgReader::FindFolderOf(KivBasStringView product, KivBasString& folder) const {
  if (product != kSetupProduct) return KivBasPathCombine(KivBasPathParentViewOf(path_), product, folder);
  if (!variables_) return folder.Assign(KivBasPathParentViewOf(path_));
  return variables_->GetPath(svInstallBaseDir, kInstalledSetupFolder, folder);
}

// A list may name one file many times, in any of the ways that Windows reads as that file: each is looked for once.
KivBasResult KivSetupPackageCfgReader::CheckFilesExist(KivBasStringView product, const KivBasStringVector& files,
                                                       bool& complete) const {
  complete = true;
  if (files.IsEmpty()) return BAS_OK;
  KivBasString folder;
  KIV_TRY(FindFolderOf(product, folder));
  KivBasSet<KivBasStringView, KivBasFileNameLess> checked;
  for (const KivBasString& file : files) {
    if (checked.Contains(file)) continue;
    KIV_TRY(checked.Insert(file.View()));
    KivBasString path;
    KIV_TRY(KivBasPathCombine(folder, file, path));
    if (!KivBasIsNotThere(KivBasFileExists(path))) continue;
    KIV_TRACE_ERROR(logger_, path);
    complete = false;
    return BAS_OK;
  }
  return BAS_OK;
}

KivBasResult KivSetupPackageCfgReader::Save() {
  if (!loaded_) return BAS_E_NOT_INITIALIZED;
  KivBasVariant document;
  KIV_TRY(BuildDocument(products_, document));
  KivBasString text;
  KIV_TRY(SetupJsonToAsciiText(document, text));
  KIV_TRACE_DEBUG(logger_, path_, text);
  KIV_TRY(router_ ? KivSetupWorkerFileProxy(logger_, router_.Get()).WriteTextFile(path_, text)
                  : KivBasWriteTextFile(path_, text));
  lists_the_file_ = true;
  return BAS_OK;
}

KivBasResult KivSetupPackageCfgReader::GetProductNames(KivBasStringVector& names) const {
  if (!loaded_) return BAS_E_NOT_INITIALIZED;
  KIV_TRACE_DEBUG(logger_, path_);
  for (const auto& product : products_) KIV_TRY(names.PushBack(product.key));
  return BAS_OK;
}

KivBasResult KivSetupPackageCfgReader::GetComponents(KivBasStringView product,
                                                     KivBasStringMap<uint32_t>& builds) const {
  if (!loaded_) return BAS_E_NOT_INITIALIZED;
  KIV_TRACE_DEBUG(logger_, product);
  const KivSetupComponentMap* components = products_.FindValue(KeyOf(product));
  if (!components) {
    KIV_TRACE_INFO(logger_, path_, product);
    return BAS_E_NOT_FOUND;
  }
  for (const auto& [id, component] : *components) KIV_TRY(builds.Insert(id, component.build));
  return BAS_OK;
}

KivBasResult KivSetupPackageCfgReader::GetComponentFiles(KivBasStringView product, KivBasStringView component,
                                                         KivBasStringVector& files) const {
  if (!loaded_) return BAS_E_NOT_INITIALIZED;
  KIV_TRACE_DEBUG(logger_, product, component);
  const KivSetupComponentMap* components = products_.FindValue(KeyOf(product));
  const KivSetupPackageComponent* found = components ? components->FindValue(component) : nullptr;
  if (found) return files.Assign(found->files);
  KIV_TRACE_INFO(logger_, path_, product, component);
  return BAS_E_NOT_FOUND;
}

KivBasResult KivSetupPackageCfgReader::SetComponent(KivBasStringView product, KivBasStringView component,
                                                    uint32_t build, const KivBasStringVector& files) {
  if (!loaded_) return BAS_E_NOT_INITIALIZED;
  KIV_TRACE_DEBUG(logger_, product, component, build);
  KivSetupPackageComponent record{build};
  KIV_TRY(record.files.Assign(files));
  KivSetupProductMap::Iterator position;
  KIV_TRY(products_.FindOrAdd(KeyOf(product), position));
  KIV_TRY(position->value.Insert(component, std::move(record)));
  return BAS_OK;
}

KivBasResult KivSetupPackageCfgReader::RemoveProduct(KivBasStringView product) {
  if (!loaded_) return BAS_E_NOT_INITIALIZED;
  KIV_TRACE_DEBUG(logger_, product);
  return products_.EraseKey(product);
}

KivBasResult KivSetupPackageCfgReader::GetProduct(KivBasStringView product, KivSetupComponentMap& components) const {
  if (!loaded_) return BAS_E_NOT_INITIALIZED;
  const KivSetupComponentMap* found = products_.FindValue(KeyOf(product));
  if (!found) {
    components.Clear();
    return BAS_OK;
  }
  return components.Assign(*found);
}

KivBasResult KivSetupPackageCfgReader::RestoreProduct(KivBasStringView product, KivSetupComponentMap components) {
  if (!loaded_) return BAS_E_NOT_INITIALIZED;
  KIV_TRACE_DEBUG(logger_, product);
  if (components.IsEmpty()) {
    (void)products_.EraseKey(KeyOf(product));
    return BAS_OK;
  }
  KivSetupProductMap::Iterator position;
  KIV_TRY(products_.FindOrAdd(KeyOf(product), position));
  position->value.Swap(components);
  return BAS_OK;
}
