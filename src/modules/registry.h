#pragma once

#include "base/object/owner_ptr.h"
#include "base/text/string.h"
#include "modules/descriptor.h"
#include "modules/load_callback.h"

// Gets objects out of modules, which stay loaded until UnloadUnused or the registry's end: release the objects first.
// After Create any thread may call it. The setup's own registries all check signatures: they come from
// KivBasCreateModuleService or KivFmwSignatureVerifierService.
class KivFmwModuleRegistry {
 public:
  KivFmwModuleRegistry();
  ~KivFmwModuleRegistry();

  // Until this has succeeded, the rest answers BAS_E_NOT_INITIALIZED. A second success starts afresh. The callback may
  // be null.
  KivBasResult Create(KivFmwModuleLoadCallback* callback);

  // The folder for CreateObject. While it is empty, that is the folder of the program or library that we are part of.
  KivBasResult SetModuleDirectory(KivBasStringView directory);

  // The caller owns the object's reference. A class that is not in the class table gives BAS_E_INVALIDARG.
  KivBasResult CreateObject(const GUID& class_id, void*& object);
  // From the folder that is registered for the component and version, or else from our own.
  KivBasResult CreateObjectFromDescriptor(const KivFmwModuleDescriptor& descriptor, void*& object);
  KivBasResult CreateObjectFromModule(const KivFmwModuleDescriptor& descriptor, KivBasStringView directory,
                                      void*& object);

  KivBasResult UnloadUnused(bool now);

 private:
  struct Data;

  KivBasOwnerPtr<Data> data_;
};
