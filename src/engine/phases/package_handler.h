#pragma once

#include "engine/phases/step.h"

struct KivSetupPackageData;

// "package": downloads the program that the package data names, checks its signature, runs it and waits for its end.
class KivSetupPackageHandler final : KivSetupStep {
 public:
  explicit KivSetupPackageHandler(KivSetupResourceHolder& context) : KivSetupStep(context, L".PACKAGEHANDER") {}

  // An exit code that is a failure code is the result.
  KivBasResult Run(KivBasStringView package_data);

 private:
  KivBasResult DownloadAndExecute(KivBasStringView package_data) const;
  KivBasResult DownloadPackage(const KivSetupPackageData& package, KivBasStringView path) const;
  KivBasResult ExecutePackage(KivBasStringView path, KivBasStringView parameters) const;
  KivBasResult FinishStage(KivBasStringView event, KivBasResult result) const;
};
