#include "engine/products/product_api_manager.h"

#include "api/channel_factory.h"
#include "api/events_hub.h"
#include "api/names.h"
#include "api/product_name.h"
#include "api/results.h"
#include "engine/products/module_name.h"
#include "engine/products/product_api_record.h"
#include "ipc/results.h"
#include "log/trace_failure.h"
#include "modules/class_ids.h"

KivFmwProductApiManager::KivFmwProductApiManager(KivSetupApiEvents* hub, KivNamedLogger logger)
    : logger_(logger), hub_(KivBasShare(hub)) {}

KivFmwProductApiManager::~KivFmwProductApiManager() { subscription_.Reset(); }

KivBasResult KivFmwProductApiManager::Initialize(KivFmwMessageRouter* router) {
  KIV_TRY(lock_.Initialize());
  KIV_TRY(names_lock_.Initialize());
  if (hub_) KIV_TRY(hub_->Subscribe(*this, subscription_));
  return channel_factory_.Create(hub_, KivBasShare(router));
}

KivBasResult KivFmwProductApiManager::LoadProductApi(KivBasStringView product, KivBasStringView folder) {
  if (!channel_factory_) return BAS_E_NOT_INITIALIZED;
  KIV_TRY(SetupCheckProductName(product));
  if (Find(product)) return FMW_E_ALREADY_REGISTERED;
  KivBasString module_name;
  KIV_TRY(module_name.Format(kProductModuleNameFormat, product, kPlatformLetter));
  Record record;
  KIV_TRY(record.Create());
  KIV_TRY_TRACED(logger_, CreateProductObject(module_name, folder, *record), module_name, folder);
  KIV_TRY(SetupCheckModuleName(logger_, record->object.Get(), product, module_name));
  KIV_TRY_TRACED(logger_, Describe(*record), product);
  return Add(product, record);
}

KivBasResult KivFmwProductApiManager::CreateProductObject(KivBasStringView module_name, KivBasStringView folder,
                                                          KivFmwProductApiRecord& record) {
  KIV_TRY(KivBasCreateModuleService(record.modules));
  return record.modules->CreateObjectFromModule({.module_name = module_name, .class_id = kProductClassId}, folder,
                                                record.object);
}

KivBasResult KivFmwProductApiManager::Describe(KivFmwProductApiRecord& record) {
  KIV_TRY(record.object->Initialize(*channel_factory_));
  record.needs_finish = true;
  KivBasString json;
  KIV_TRY(record.object->QueryInfo(kQueryApiInfo, json));
  return SetupJsonReadApiInfo(json, record.api);
}

KivBasResult KivFmwProductApiManager::Add(KivBasStringView product, const Record& record) {
  {
    KivBasCsGuard names(names_lock_);
    KIV_TRY(held_.Insert(product));
  }
  KivBasCsGuard guard(lock_);
  const KivBasResult added = products_.Contains(product) ? FMW_E_ALREADY_REGISTERED : Insert(product, record);
  if (Failed(added) && !products_.Contains(product)) Forget(product);
  return added;
}

KivBasResult KivFmwProductApiManager::Insert(KivBasStringView product, const Record& record) {
  const KivBasStringView address = record->api.product_api.address;
  KivBasStringMap<KivBasStringSet>::Iterator products;
  KIV_TRY(addresses_.FindOrAdd(address, products));
  KivBasResult inserted = products->value.Insert(product);
  if (Succeeded(inserted)) inserted = products_.Insert(product, record);
  if (Failed(inserted)) Unindex(address, product);
  return inserted;
}

void KivFmwProductApiManager::Unindex(KivBasStringView address, KivBasStringView product) {
  const auto products = addresses_.Find(address);
  if (!products) return;
  (void)products->value.EraseKey(product);
  if (products->value.IsEmpty()) addresses_.EraseNode(products);
}

void KivFmwProductApiManager::Forget(KivBasStringView product) {
  KivBasCsGuard names(names_lock_);
  (void)held_.EraseKey(product);
}

bool KivFmwProductApiManager::Holds(KivBasStringView product) {
  KivBasCsGuard names(names_lock_);
  return held_.Contains(product);
}

KivBasResult KivFmwProductApiManager::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView) {
  if (source.IsEmpty() || (name != kEventExecProdFinished && name != kEventProductCleanupFinished)) return BAS_OK;
  KivBasCsGuard names(names_lock_);
  if (held_.Contains(source) || strangers_.Contains(source)) return BAS_OK;
  KIV_TRACE_ERROR(logger_, KIV_E_SETUP_PRODUCT_NOT_LOADED, source, name);
  return strangers_.Insert(source);
}

KivBasResult KivFmwProductApiManager::UnloadProductApi(KivBasStringView product) {
  if (!channel_factory_) return BAS_E_NOT_INITIALIZED;
  KivBasCsGuard guard(lock_);
  const Record record = Find(product);
  if (!record) return BAS_E_NOT_FOUND;
  KIV_TRY(record->object->Finish());
  record->needs_finish = false;
  Forget(product);
  Unindex(record->api.product_api.address, product);
  return products_.EraseKey(product);
}

KivBasResult KivFmwProductApiManager::UnloadAll() {
  if (!channel_factory_) return BAS_E_NOT_INITIALIZED;
  // Finish waits for a module's threads, and those may be waiting for the lock.
  KivBasCsGuard guard(lock_);
  const KivBasStringMap<Record> products = std::move(products_);
  addresses_.Clear();
  guard.Leave();
  for (const auto& [product, record] : products) Forget(product);

  KivBasResult first_failure = BAS_OK;
  for (const auto& [product, record] : products) {
    record->needs_finish = false;
    if (const KivBasResult result = record->object->Finish(); Failed(result)) {
      KIV_TRACE_ERROR(logger_, result, product);
      if (Succeeded(first_failure)) first_failure = result;
    }
  }
  return first_failure;
}

KivFmwProductApiManager::Record KivFmwProductApiManager::Find(KivBasStringView product) {
  KivBasCsGuard guard(lock_);
  const Record* const record = products_.FindValue(product);
  return record ? *record : nullptr;
}

KivBasResult KivFmwProductApiManager::RunProductCommand(KivBasStringView name, KivBasStringView json,
                                                        KivBasStringView product) {
  KIV_TRACE_DEBUG(logger_, product, name, json);
  const Record record = Find(product);
  return record ? record->object->RunCommand(name, json) : KIV_E_SETUP_PRODUCT_NOT_LOADED;
}

KivBasResult KivFmwProductApiManager::SetProductParam(KivBasStringView name, KivBasStringView json,
                                                      KivBasStringView product) {
  KIV_TRACE_DEBUG(logger_, product, name, json);
  const Record record = Find(product);
  return record ? record->object->SetParam(name, json) : KIV_E_SETUP_PRODUCT_NOT_LOADED;
}

KivBasResult KivFmwProductApiManager::GetProductInfo(KivBasStringView name, KivBasStringView product,
                                                     KivBasStringBuffer json) {
  KIV_TRACE_DEBUG(logger_, product, name);
  const Record record = Find(product);
  return record ? record->object->GetInfo(name, json) : KIV_E_SETUP_PRODUCT_NOT_LOADED;
}

KivBasResult KivFmwProductApiManager::QueryProductInfo(KivBasStringView name, KivBasStringView product,
                                                       KivBasStringBuffer json) {
  KIV_TRACE_DEBUG(logger_, product, name);
  const Record record = Find(product);
  return record ? record->object->QueryInfo(name, json) : KIV_E_SETUP_PRODUCT_NOT_LOADED;
}

KivBasResult KivFmwProductApiManager::FindEngineApi(KivBasStringView address, KivSetupApiDescription& engine_api) {
  KivBasCsGuard guard(lock_);
  const KivBasStringSet* const products = addresses_.FindValue(address);
  const Record* const record = products && !products->IsEmpty() ? products_.FindValue(*products->begin()) : nullptr;
  if (!record) return FMW_E_NO_ENDPOINT;
  const KivSetupApiDescription& found = (*record)->api.engine_api;
  engine_api.guid = found.guid;
  KIV_TRY(engine_api.path.Assign(found.path));
  KIV_TRY(engine_api.binary32bit.Assign(found.binary32bit));
  return engine_api.binary64bit.Assign(found.binary64bit);
}

KivBasResult KivFmwProductApiManager::GetProductNames(KivBasStringVector& names) {
  KivBasCsGuard guard(lock_);
  for (const auto& [product, record] : products_) KIV_TRY(names.PushBack(product));
  return BAS_OK;
}

KivBasResult KivFmwProductApiManager::GetProductBinaries(KivBasStringView product, KivBasStringBuffer product_binary32,
                                                         KivBasStringBuffer product_binary64,
                                                         KivBasStringBuffer engine_binary32,
                                                         KivBasStringBuffer engine_binary64) {
  const Record record = Find(product);
  if (!record) {
    KIV_TRACE_ERROR(logger_, L"not loaded", product);
    return BAS_E_INVALIDARG;
  }
  KIV_TRY(product_binary32.Assign(record->api.product_api.binary32bit));
  KIV_TRY(product_binary64.Assign(record->api.product_api.binary64bit));
  KIV_TRY(engine_binary32.Assign(record->api.engine_api.binary32bit));
  return engine_binary64.Assign(record->api.engine_api.binary64bit);
}
