#pragma once

// The two failures that callers expect at times, and answer for themselves: that something is not there, and that
// something is in use. Each is told here alone, so that every layer judges it alike.

#include "base/failure_origin.h"
#include "base/result.h"

// Whether the result says that a key, file or folder, or one above it, is not there.
constexpr bool KivBasIsNotThere(KivBasResult result) {
  return result == BAS_E_FILE_NOT_FOUND || result == BAS_E_PATH_NOT_FOUND || result == BAS_E_KEY_NOT_FOUND;
}

// For a caller to whom what is not there is as good as done, such as what it was to delete. Where the failure began is
// forgotten with it, so that no later failure of its code is said to have begun there.
inline KivBasResult KivBasForgiveNotThere(KivBasResult result) {
  if (!KivBasIsNotThere(result)) return result;
  BasForgetFailure();
  return BAS_OK;
}

// Whether the result says that what was to be deleted or replaced is held by a program, so that only a restart frees
// it. Only the side that sees the file gives this answer: an access that was denied is a failure of its own, and the
// worker answers it so only where its target is there.
constexpr bool KivBasIsInUse(KivBasResult result) { return result == BAS_E_SHARING_VIOLATION; }
