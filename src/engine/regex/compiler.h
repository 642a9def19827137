#pragma once

#include "base/text/string_view.h"
#include "engine/regex/program.h"

// Fills an empty program. BAS_E_INVALID_DATA for a syntax error.
KivBasResult SetupRegexCompile(KivBasStringView pattern, KivSetupRegexProgram& program);
