#pragma once

#include "base/native/windows.h"
#include "base/object/ref_ptr.h"
#include "base/text/string_buffer.h"

// Tells where the modules of this process lie, on any thread. A base that no module has gives BAS_E_INVALIDARG.
class KivBasModulePathService : public KivBasRefObject {
 public:
  virtual KivBasResult GetModulePath(HMODULE base, KivBasStringBuffer path);
  virtual KivBasResult GetModuleDirectory(HMODULE base, KivBasStringBuffer directory);
  // Of the module that the call returns to.
  virtual KivBasResult GetCallerModulePath(KivBasStringBuffer path);
  // Of the module that made the service.
  virtual KivBasResult GetCallerModuleDirectory(KivBasStringBuffer directory);
};

KivBasResult KivBasCreateModulePathService(KivBasRefPtr<KivBasModulePathService>& service);
