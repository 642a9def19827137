#pragma once

#include <initializer_list>

#include "base/json/variant.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "log/trace_failure.h"

// What the phases of a setup share. A step lives on the action queue's stack for one action, and takes all that it
// needs from its context.
class KivSetupStep {
 public:
  KivSetupStep(const KivSetupStep&) = delete;
  KivSetupStep& operator=(const KivSetupStep&) = delete;

 protected:
  KivSetupStep(KivSetupResourceHolder& context, KivBasStringView logger_name)
      : context_(context), logger_(logger_name) {}
  ~KivSetupStep() = default;

  KivSetupVariables& variables() const { return *context_.GetVariables(); }
  KivFmwProductApiManager& products() const { return *context_.GetProductApiManager(); }
  bool IsCanceled() const { return variables().IsSet(svCanceled); }

  // Somebody waits for the "_finished" event, so a listener that fails at the start does not stop the step.
  void AnnounceStart(KivBasStringView event) const;
  KivBasResult AnnounceEnd(KivBasStringView event, const KivBasVariant& body) const;
  // Sends the work's result and whether the setup was cancelled, and answers that result.
  KivBasResult Finish(KivBasStringView event, KivBasResult result) const;

  static KivBasResult MakeList(std::initializer_list<KivBasStringView> names, KivBasStringVector& list);

  KivSetupResourceHolder& context_;
  const KivNamedLogger logger_;
};
