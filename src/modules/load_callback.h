#pragma once

#include "base/result.h"
#include "base/text/string_view.h"

// Runs around each load of a module, on the thread that asked for it. It must outlive the manager that it is given to.
class KivFmwModuleLoadCallback {
 public:
  // `path` is the absolute path that will be loaded. After a failure nothing is loaded and AfterLoad is not called.
  virtual KivBasResult BeforeLoad(KivBasStringView path, void*& context) = 0;
  virtual void AfterLoad(bool success, void* context) = 0;

 protected:
  ~KivFmwModuleLoadCallback() = default;
};
