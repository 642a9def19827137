#pragma once

#include "api/json/event_bodies.h"
#include "engine/components/component_data.h"
#include "engine/phases/step.h"

// "self_update": gets the newest bootstrap and engine, and says whether the setup has to go on with those.
class KivSetupSelfUpdate final : KivSetupStep {
 public:
  KivSetupSelfUpdate(KivSetupResourceHolder& context, KivSetupComponentData& components)
      : KivSetupStep(context, L".SelfUpdate"), components_(components) {}

  KivBasResult Run();

 private:
  KivBasResult Update(KivSetupSelfUpdateResult& answer) const;
  KivBasResult VerifyIfDownloaded(KivBasStringView component, KivBasStringView file_name) const;
  bool LiesElsewhere(KivBasStringView component, KivBasStringView running_folder) const;
  KivBasResult CompareFolders(KivBasStringView component, KivBasStringView running_folder, bool& elsewhere) const;
  KivBasResult BuildCommandLine(KivBasStringView engine_folder, KivBasString& command_line) const;

  KivSetupComponentData& components_;
};
