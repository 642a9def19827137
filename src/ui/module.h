#pragma once

#include "api/user_interface.h"
#include "base/object/module_lock_ref.h"

// The object that the library hands out. Run fails when the interface cannot start, and with BAS_E_NOT_INITIALIZED when
// the browser dies or cannot load the start page; how an install went is the page's to show.
class KivUiModule final : public KivSetupUserInterface {
 public:
  KivUiModule(KivBasLockable* module_lock, KivBasResult browser_start)
      : module_lock_(module_lock), browser_start_(browser_start) {}

  KivBasResult Run(KivSetupEngine& engine) override;

 private:
  const KivBasModuleLockRef module_lock_;
  const KivBasResult browser_start_;
};
