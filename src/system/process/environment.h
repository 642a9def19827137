#pragma once

// The environment of this process. The fixed forms answer BAS_E_BUFFER_TOO_SMALL and the capacity that they need.

#include "base/text/string.h"

class KivBasTextBuffer;

// Replaces every %NAME% that is set.
KivBasResult BasExpandEnvironment(KivBasStringView text, KivBasTextBuffer& expanded, uint32_t* needed);
KivBasResult BasExpandEnvironment(KivBasStringView text, KivBasString& expanded);

// A variable that is unset or empty gives the empty text and BAS_S_VARIABLE_NOT_SET, a success.
KivBasResult KivBasQueryEnvironmentVariable(KivBasStringView name, KivBasTextBuffer& value, uint32_t* needed);
KivBasResult KivBasQueryEnvironmentVariableAlloc(KivBasStringView name, KivBasString& value);

// Every name=value entry with its NUL, and the NUL that ends the block.
KivBasResult KivBasAssignEnvironmentBlock(KivBasString& block);
