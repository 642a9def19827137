#pragma once

#include "base/result.h"

// Whether the result says that a key, file or folder, or one above it, is not there.
constexpr bool KivSetupIsMissing(KivBasResult result) {
  return result == BAS_E_KEY_NOT_FOUND || result == BAS_E_FILE_NOT_FOUND || result == BAS_E_PATH_NOT_FOUND;
}

// What is gone already need not be deleted.
constexpr KivBasResult KivSetupForgiveMissing(KivBasResult result) {
  return KivSetupIsMissing(result) ? BAS_OK : result;
}
