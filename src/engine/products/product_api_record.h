#pragma once

#include "api/json/product_bodies.h"
#include "api/product.h"
#include "services/module_service.h"

// One loaded product. Its manager and the calls under way share it, so the module stays loaded while it is called.
struct KivFmwProductApiRecord final : KivBasRefObject {
  ~KivFmwProductApiRecord() override {
    if (needs_finish) (void)object->Finish();
  }

  KivSetupApiInfo api;
  // In front of the object, which must end before its module is unloaded.
  KivBasRefPtr<KivBasModuleService> modules;
  KivBasRefPtr<KivFmwProductApi> object;
  bool needs_finish = false;
};
