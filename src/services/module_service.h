#pragma once

#include "base/object/ref_ptr.h"
#include "modules/descriptor.h"

// Gets objects out of modules whose signature it has checked; see KivFmwModuleRegistry for where each operation looks.
// The last release finishes and unloads those modules, so their objects go first: declare the service in front of them.
// Any thread may call it.
class KivBasModuleService : public KivBasRefObject {
 public:
  virtual KivBasResult SetModuleDirectory(KivBasStringView directory) = 0;

  // The caller owns the object's reference.
  virtual KivBasResult CreateObjectFromDescriptor(const KivFmwModuleDescriptor& descriptor, void*& object) = 0;
  virtual KivBasResult CreateObject(const GUID& class_id, void*& object) = 0;
  virtual KivBasResult CreateObjectFromModule(const KivFmwModuleDescriptor& descriptor, KivBasStringView directory,
                                              void*& object) = 0;

  // The same for a counted object, where T is the very type that the module hands out. A module that answers with no
  // object gives BAS_E_NOT_AVAILABLE.
  template <typename T>
  KivBasResult CreateObjectFromDescriptor(const KivFmwModuleDescriptor& descriptor, KivBasRefPtr<T>& object) {
    void* created = nullptr;
    KIV_TRY(CreateObjectFromDescriptor(descriptor, created));
    return Adopt(created, object);
  }
  template <typename T>
  KivBasResult CreateObjectFromModule(const KivFmwModuleDescriptor& descriptor, KivBasStringView directory,
                                      KivBasRefPtr<T>& object) {
    void* created = nullptr;
    KIV_TRY(CreateObjectFromModule(descriptor, directory, created));
    return Adopt(created, object);
  }

 private:
  template <typename T>
  static KivBasResult Adopt(void* created, KivBasRefPtr<T>& object) {
    if (!created) return BAS_E_NOT_AVAILABLE;
    object = KivBasRefPtr<T>::Adopt(static_cast<T*>(created));
    return BAS_OK;
  }
};

KivBasResult KivBasCreateModuleService(KivBasRefPtr<KivBasModuleService>& service);
