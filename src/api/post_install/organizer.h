#pragma once

#include "api/post_install/steps.h"
#include "log/trace.h"

// Adds post-install steps to those that the suite's storage holds: the engine merges, and the worker, which may write
// there, saves. It runs none of them. One thread uses it.
class KivSetupPostInstallOrganizer {
 public:
  void Clear() { steps_.Clear(); }
  // Of several steps with one package_id the first is kept.
  KivBasResult AddSteps(const KivSetupPostInstallStepList& steps);

  // The stored steps as they are, and then the added ones that are new. `changed` tells whether there are any.
  KivBasResult BuildMergedText(KivBasStringBuffer text, bool& changed) const;

  // Empty when nothing is stored yet.
  KivBasResult Load(KivSetupPostInstallStepList& steps) const;
  // `effective_now` is false when the steps have to wait for a restart of Windows.
  KivBasResult Save(KivBasStringView text, bool effective_now) const;

 private:
  // Appends to the target each step of a package that it has not got yet.
  KivBasResult AddNewSteps(const KivSetupPostInstallStepList& steps, KivSetupPostInstallStepList& target) const;

  KivNamedLogger logger_{L".POSTINSTORGANIZER"};
  KivSetupPostInstallStepList steps_;
};
