#pragma once

#include "engine/regex/regex.h"

// Matches all of the text from `start` on and fills the empty `groups`. BAS_E_NOT_FOUND when it does not match.
KivBasResult SetupRegexRun(const KivSetupRegexProgram& program, KivBasStringView text, size_t start,
                           KivBasVector<KivSetupRegexSpan>& groups);
