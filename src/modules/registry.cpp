#include "modules/registry.h"

#include <algorithm>

#include "modules/class_ids.h"
#include "modules/manager.h"
#include "system/process/module_lookup.h"

namespace {

// The classes that can be asked for by id alone. Every product's module serves kProductClassId, so that names none.
constexpr KivFmwModuleDescriptor kClassTable[] = {
    {.module_name = kEngineModuleName, .class_id = kEngineClassId},
    {.module_name = kUiModuleName, .class_id = kUiClassId},
    {.module_name = kStorageModuleName, .class_id = kStorageClassId},
};

}  // namespace

struct KivFmwModuleRegistry::Data {
  KivBasCriticalSection lock;
  KivBasString directory;
  KivBasString own_directory;
  KivFmwModuleManagerPtr manager;
};

KivFmwModuleRegistry::KivFmwModuleRegistry() = default;
KivFmwModuleRegistry::~KivFmwModuleRegistry() = default;

KivBasResult KivFmwModuleRegistry::Create(KivFmwModuleLoadCallback* callback) {
  KivBasOwnerPtr<Data> data;
  KIV_TRY(data.Create());
  KIV_TRY(data->lock.Initialize());
  KIV_TRY(KivFmwModuleManager::Create(data->manager));
  data->manager->SetOption(callback);
  KIV_TRY(KivBasGetCallerModuleDirectory(data->own_directory));
  KIV_TRY(data->manager->SetModuleDirectory(data->own_directory));
  data_ = std::move(data);
  return BAS_OK;
}

KivBasResult KivFmwModuleRegistry::SetModuleDirectory(KivBasStringView directory) {
  if (!data_) return BAS_E_NOT_INITIALIZED;
  const KivBasCsGuard guard(data_->lock);
  return data_->directory.Assign(directory);
}

KivBasResult KivFmwModuleRegistry::CreateObject(const GUID& class_id, void*& object) {
  if (!data_) return BAS_E_NOT_INITIALIZED;
  const auto* const row = std::ranges::find_if(kClassTable, [&](auto& known) { return known.class_id == class_id; });
  if (row == std::end(kClassTable)) return BAS_E_INVALIDARG;

  const KivBasCsGuard guard(data_->lock);
  return CreateObjectFromModule(*row, data_->directory.IsEmpty() ? data_->own_directory : data_->directory, object);
}

KivBasResult KivFmwModuleRegistry::CreateObjectFromDescriptor(const KivFmwModuleDescriptor& descriptor, void*& object) {
  if (!data_) return BAS_E_NOT_INITIALIZED;
  return data_->manager->CreateObjectFromDescriptor(descriptor, object);
}

KivBasResult KivFmwModuleRegistry::CreateObjectFromModule(const KivFmwModuleDescriptor& descriptor,
                                                          KivBasStringView directory, void*& object) {
  if (!data_) return BAS_E_NOT_INITIALIZED;
  return data_->manager->CreateObject(directory, descriptor.module_name, descriptor.class_id, object);
}

KivBasResult KivFmwModuleRegistry::UnloadUnused(bool now) {
  if (!data_) return BAS_E_NOT_INITIALIZED;
  return data_->manager->UnloadUnused(now);
}
