#pragma once

#include "base/text/string.h"

// A package that the installed suite is to download and run later. Steps with the same package_id are the same step.
struct KivSetupPostInstallStep {
  KivBasResult Assign(const KivSetupPostInstallStep& other);

  KivBasString package_id;
  KivBasString download_id;
  KivBasString params;
  KivBasString url;
  KivBasString context;
  // The setup writes 0; the suite moves it on to 1 and 2.
  int32_t state = 0;
};

using KivSetupPostInstallStepList = KivBasVector<KivSetupPostInstallStep>;

// The document in which the steps are stored. Any text that is no such document gives BAS_E_INVALID_DATA.
KivBasResult SetupJsonWritePostInstallSteps(const KivSetupPostInstallStepList& steps, KivBasStringBuffer json);
KivBasResult SetupJsonReadPostInstallSteps(KivBasStringView json, KivSetupPostInstallStepList& steps);
