#pragma once

#include "modules/load_callback.h"
#include "system/process/loaded_module.h"

// One loaded and initialised module, which is finished and unloaded when the entry ends. The loader owns it; once it is
// loaded, any thread may create objects.
class KivFmwModuleEntry {
 public:
  ~KivFmwModuleEntry();

  // The callback may be null. An empty directory means the folders in which libraries are searched.
  KivBasResult Load(KivBasStringView directory, KivBasStringView name, KivFmwModuleLoadCallback* callback);

  // The caller owns the object's reference. A failure leaves `object` alone.
  KivBasResult CreateObject(const GUID& class_id, void*& object) const;

  KivBasStringView directory() const { return directory_; }
  KivBasStringView name() const { return name_; }

 private:
  friend class KivFmwModuleLoader;

  KivBasResult LoadFile(KivBasStringView path, KivFmwModuleLoadCallback* callback);
  KivBasResult ResolveFactory();
  KivBasResult Initialize();

  KivBasLoadedModule library_;
  KivBasResult (*get_object_)(GUID class_id, void** object) = nullptr;
  KivBasResult (*get_object2_)(const void* class_id, uint32_t class_id_size, void** object) = nullptr;
  KivBasResult (*finish_)() = nullptr;  // Set once the module's initialisation has succeeded.
  KivBasString directory_;
  KivBasString name_;
  int32_t use_count_ = 1;  // Guarded by the loader's lock.
};
