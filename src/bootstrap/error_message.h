#pragma once

#include "api/json/engine_bodies.h"
#include "base/text/string.h"

// The text of the one box that a failed run ends with. Where Windows has a message of its own for the failure, in the
// user's language, that is taken in place of ours. The last choice wins.
class KivSetupErrorMessage {
 public:
  KivBasResult SetLoadFailure();
  // These two leave the text alone for a failure that has none of its own.
  KivBasResult SetResult(KivBasResult result);
  KivBasResult SetFailedRequirement(KivSetupCheckResult requirement);

  // Returns when the user has closed the box.
  void ShowError(KivBasResult code) const;

 private:
  KivBasResult AddError(uint32_t system_code, KivBasStringView fallback);

  KivBasString text_;
};
