#pragma once

#include <optional>

#include "base/result.h"

// Where a failure began, so that the line that reports it can say so. KIV_TRY notes the file and line of the first
// call that it sees fail in a slot of the thread; each KIV_TRY further up that passes the same code on keeps that
// origin, and the trace that reports the failure takes it out. Only a failure pays for this: a call that succeeds
// touches nothing.
//
// A caller that answers a failure itself forgets it: each that asks whether something is not there does
// (base/outcomes.h). One that handles a failure otherwise leaves it in the slot until the next failure replaces it. A
// later failure of the same code, first seen in the frame that passed the earlier failure on last or in one above it,
// is taken for the same: its line then names where the earlier one began.
struct KivBasFailureOrigin {
  const wchar_t* file_id;  // As log lines name a source file.
  uint32_t line;
};

// The origin of `result` when the thread's slot holds that failure. The slot is empty afterwards either way.
std::optional<KivBasFailureOrigin> BasTakeFailureOrigin(KivBasResult result);

// Empties the thread's slot, for a caller that has answered the failure in it.
void BasForgetFailure();
