#pragma once

#include "base/text/string.h"

enum class KivFmwProductDirectory : uint32_t {
  kProgram = 0,
  kAllUsersData = 1,
  kAdminCommon = 2,
  kAdminAllUsersData = 3,
  kAdminServer = 4,
  kUserAppData = 5,
  kUserLocalAppData = 6,
  kAviData = 7,
  kHubCommon = 8,
  kFramework = 9,
  kSetup = 10,
};

// The full path of a folder of an installed product, with `sub_path` joined to it unless that is empty. `user_sid`
// chooses another user for the two per-user kinds. A failure leaves `directory` empty.
KivBasResult KivFmwGetProductDirectory(KivFmwProductDirectory kind, KivBasStringView sub_path, KivBasStringView version,
                                       KivBasStringView user_sid, KivBasString& directory);
