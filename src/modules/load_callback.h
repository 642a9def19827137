#pragma once

#include "base/result.h"
#include "base/text/string.h"

// Runs around each load of a module, on the thread that asked for it. It must outlive the manager that it is given to.
class KivFmwModuleLoadCallback {
 public:
  // `path` is the absolute path of the module. What is loaded is `load_path`, which comes as that path and which the
  // callback may change to the path of the very file that it has judged. After a failure nothing is loaded and
  // AfterLoad is not called.
  virtual KivBasResult BeforeLoad(KivBasStringView path, KivBasString& load_path, void*& context) = 0;
  virtual void AfterLoad(bool success, void* context) = 0;

 protected:
  ~KivFmwModuleLoadCallback() = default;
};
