#pragma once

#include "modules/loader.h"

class KivFmwModuleManager;
using KivFmwModuleManagerPtr = KivBasOwnerPtr<KivFmwModuleManager>;

// One user's hold on modules: what it loads stays loaded until UnloadUnused or its end, by when the objects from those
// modules must be gone. A registry owns it. Any thread may call it; the calls take turns.
class KivFmwModuleManager {
 public:
  static KivBasResult Create(KivFmwModuleManagerPtr& manager);
  ~KivFmwModuleManager();

  // Where a descriptor's module is looked for when the registry's folder does not yield it.
  KivBasResult SetModuleDirectory(KivBasStringView directory);
  // For later loads; null removes it.
  void SetOption(KivFmwModuleLoadCallback* callback) { callback_ = callback; }

  // The caller owns the object's reference. A module whose factory fails stays loaded.
  KivBasResult CreateObject(KivBasStringView directory, KivBasStringView name, const GUID& class_id, void*& object);
  KivBasResult CreateObjectFromDescriptor(const KivFmwModuleDescriptor& descriptor, void*& object);

  // With `now`, lets go of every module; without it, does nothing.
  KivBasResult UnloadUnused(bool now);

 private:
  KivBasResult LoadFromRegisteredDirectory(const KivFmwModuleDescriptor& descriptor, KivFmwModuleEntry*& module);
  KivBasResult LoadAndHold(KivBasStringView directory, KivBasStringView name, KivFmwModuleEntry*& module);

  KivBasInterfacePtr<KivFmwModuleLoader> loader_;
  std::atomic<KivFmwModuleLoadCallback*> callback_ = nullptr;
  KivBasCriticalSection lock_;
  KivBasString module_directory_;
  KivBasPtrSet<KivFmwModuleDirectoryEntry> held_directories_;
  KivBasPtrSet<KivFmwModuleEntry> held_modules_;
};
