#pragma once

#include "engine/components/component_data.h"
#include "engine/phases/step.h"

// "prepare_ui": gets the newest interface and browser layer, and leaves their folders in svSetupUiDir and
// svChromiumDir.
class KivSetupPrepareUi final : KivSetupStep {
 public:
  KivSetupPrepareUi(KivSetupResourceHolder& context, KivSetupComponentData& components)
      : KivSetupStep(context, L".PREPAREUI"), components_(components) {}

  KivBasResult Run();

 private:
  KivBasResult PrepareFiles();
  KivBasResult CheckBrowserFiles(KivBasStringView folder) const;
  KivBasResult UnpackCabinet(KivBasStringView component_folder, KivBasStringView target_folder) const;

  KivSetupComponentData& components_;
};
