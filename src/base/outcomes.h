#pragma once

// The two failures that callers expect at times, and answer for themselves: that something is not there, and that
// something is in use. Each is told here alone, so that every layer judges it alike.

#include <type_traits>

#include "base/failure_origin.h"
#include "base/result.h"

// Whether the result says that a key, file or folder, or one above it, is not there. A caller that asks answers that
// outcome itself, so where the result says so, where it began is forgotten: no later failure of its code, made where
// it is reported, is said to have begun there.
constexpr bool KivBasIsNotThere(KivBasResult result) {
  const bool not_there =
      result == BAS_E_FILE_NOT_FOUND || result == BAS_E_PATH_NOT_FOUND || result == BAS_E_KEY_NOT_FOUND;
  if (not_there && !std::is_constant_evaluated()) BasForgetFailure();
  return not_there;
}

// For a caller to whom what is not there is as good as done, such as what it was to delete.
constexpr KivBasResult KivBasForgiveNotThere(KivBasResult result) { return KivBasIsNotThere(result) ? BAS_OK : result; }

// Whether the result says that what was to be deleted or replaced is held by a program, so that only a restart frees
// it. Only the side that sees the file gives this answer: an access that was denied is a failure of its own, and the
// worker answers it so only where its target is there.
constexpr bool KivBasIsInUse(KivBasResult result) { return result == BAS_E_SHARING_VIOLATION; }
