#pragma once

#include "api/channel_factory.h"
#include "api/product.h"
#include "services/module_service.h"

// Keeps one object of a signed module alive, with that module and the factory that the object was given. One thread at
// a time uses it.
class KivFmwModuleObjectHost {
 public:
  KivFmwModuleObjectHost() = default;
  KivFmwModuleObjectHost(const KivFmwModuleObjectHost&) = delete;
  KivFmwModuleObjectHost& operator=(const KivFmwModuleObjectHost&) = delete;
  ~KivFmwModuleObjectHost() { (void)Close(); }

  // BAS_E_ALREADY_EXISTS while it holds an object.
  KivBasResult Create(const KivFmwModuleDescriptor& descriptor, KivBasStringView directory);
  // Initialises the object, once. BAS_E_NOT_INITIALIZED without one.
  KivBasResult Connect(KivBasRefPtr<KivSetupChannelFactory> factory);
  // Finishes a connected object and answers what that gave. The module is unloaded in every case.
  KivBasResult Close();

 private:
  KivBasRefPtr<KivBasModuleService> modules_;
  KivBasRefPtr<KivFmwModuleObject> object_;
  KivBasRefPtr<KivSetupChannelFactory> factory_;  // Set once the object is connected.
};
