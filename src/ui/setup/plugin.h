#pragma once

#include "base/object/owner_ptr.h"
#include "ui/setup/work.h"

// What the dispatcher starts, on the window thread: it makes the work object and owns it.
class KivUiSetupPlugin final : public KivBasRefObject {
 public:
  explicit KivUiSetupPlugin(KivSetupEngine& engine) : engine_(KivBasShare(&engine)) {}

  KivBasResult Start(KivUiFactory& services);
  void Stop() { work_.Reset(); }

 private:
  const KivNamedLogger logger_{L".SetupUiPlugin"};
  const KivBasRefPtr<KivSetupEngine> engine_;
  KivBasOwnerPtr<KivUiSetupWork> work_;
};
