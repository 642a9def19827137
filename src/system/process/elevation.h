#pragma once

// Starting a program with an administrator's rights. These calls block until the user has answered the system's prompt;
// KIV_E_CANCELLED when it was declined.

#include "base/text/string_view.h"
#include "system/process/process.h"

struct KivBasOsInfo;

// Matters only on Windows XP, whose programs cannot ask for elevation themselves.
enum class KivBasElevate : bool { kOnlyWhenAsked, kIfNeeded };

// KIV_E_ELEVATION_UNAVAILABLE, and no prompt, when user account control is switched off.
KivBasResult KivBasStartElevated(KivBasStringView file, KivBasStringView parameters, KivBasStringView directory,
                                 KivBasProcess& process);

// A plain start, and an elevated one when the system answers that the program needs that.
KivBasResult KivBasStartWithElevationFallback(KivBasStringView application, KivBasStringView command_line,
                                              KivBasElevate elevate, KivBasStringView directory,
                                              KivBasProcess& process);

// What the choice between the two starts asks of the system.
class KivBasElevationSteps {
 public:
  virtual KivBasResult ReadEnableLua(bool& enabled) = 0;
  virtual KivBasResult IsAdministrator(bool& is_administrator) = 0;
  virtual KivBasResult StartPlain() = 0;
  virtual KivBasResult StartElevated() = 0;

 protected:
  ~KivBasElevationSteps() = default;
};

KivBasResult KivBasRunElevationFallback(const KivBasOsInfo& os, KivBasElevate elevate, KivBasElevationSteps& steps);
