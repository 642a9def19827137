#pragma once

#include "api/storage.h"
#include "services/module_service.h"

// The setup's own node in the suite's storage, for one operation on one thread. The storage module stays loaded while
// this object lives.
class KivFmwSetupStorage {
 public:
  // The module is looked for in the suite's registered folder, then in the module service's.
  KivBasResult LoadModule(KivBasRefPtr<KivBasModuleService> modules);
  // After LoadModule. KIV_S_STORAGE_NO_NODE when nothing was ever stored; the node can be used all the same.
  KivBasResult OpenNode();

  KivFmwStorageNode& node() const { return *node_; }

 private:
  KivBasRefPtr<KivBasModuleService> modules_;
  KivBasRefPtr<KivFmwStorage> storage_;
  KivBasRefPtr<KivFmwStorageNode> node_;
};
