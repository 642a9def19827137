#include "modules/manager.h"

KivBasResult KivFmwModuleManager::Create(KivFmwModuleManagerPtr& manager) {
  KivFmwModuleManagerPtr created;
  KIV_TRY(created.Create());
  KIV_TRY(KivFmwModuleLoader::Acquire(created->loader_));
  KIV_TRY(created->lock_.Initialize());
  manager = std::move(created);
  return BAS_OK;
}

KivFmwModuleManager::~KivFmwModuleManager() { (void)UnloadUnused(true); }

KivBasResult KivFmwModuleManager::SetModuleDirectory(KivBasStringView directory) {
  const KivBasCsGuard guard(lock_);
  return module_directory_.Assign(directory);
}

KivBasResult KivFmwModuleManager::CreateObject(KivBasStringView directory, KivBasStringView name, const GUID& class_id,
                                               void*& object) {
  const KivBasCsGuard guard(lock_);
  KivFmwModuleEntry* module = nullptr;
  KIV_TRY(LoadAndHold(directory, name, module));
  return module->CreateObject(class_id, object);
}

KivBasResult KivFmwModuleManager::CreateObjectFromDescriptor(const KivFmwModuleDescriptor& descriptor, void*& object) {
  const KivBasCsGuard guard(lock_);
  KivFmwModuleEntry* module = nullptr;
  if (Failed(LoadFromRegisteredDirectory(descriptor, module))) {
    KIV_TRY(LoadAndHold(module_directory_, descriptor.module_name, module));
  }
  return module->CreateObject(descriptor.class_id, object);
}

KivBasResult KivFmwModuleManager::UnloadUnused(bool now) {
  if (!now) return BAS_OK;
  const KivBasCsGuard guard(lock_);
  // Taken out first, since a module that is finishing may come back to this manager.
  const auto directories = std::move(held_directories_);
  const auto modules = std::move(held_modules_);
  for (KivFmwModuleDirectoryEntry* directory : directories) loader_->ReleaseDirectoryEntry(*directory);
  for (KivFmwModuleEntry* module : modules) loader_->ReleaseModule(*module);
  return BAS_OK;
}

KivBasResult KivFmwModuleManager::LoadFromRegisteredDirectory(const KivFmwModuleDescriptor& descriptor,
                                                              KivFmwModuleEntry*& module) {
  KivFmwModuleDirectoryEntry* entry = nullptr;
  KIV_TRY(loader_->ResolveModule(descriptor, entry));
  const KivBasResult held = held_directories_.Insert(entry);
  if (held != BAS_OK) loader_->ReleaseDirectoryEntry(*entry);
  KIV_TRY(held);
  return LoadAndHold(entry->directory, descriptor.module_name, module);
}

KivBasResult KivFmwModuleManager::LoadAndHold(KivBasStringView directory, KivBasStringView name,
                                              KivFmwModuleEntry*& module) {
  KIV_TRY(loader_->FindOrLoad(directory, name, callback_, module));
  // A manager counts once, however often it asks.
  const KivBasResult held = held_modules_.Insert(module);
  if (held != BAS_OK) loader_->ReleaseModule(*module);
  return held;
}
