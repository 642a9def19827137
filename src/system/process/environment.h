#pragma once

// The environment of this process. The fixed forms answer BAS_E_BUFFER_TOO_SMALL and the capacity that they need.

#include "base/text/string.h"
#include "base/text/text_buffer.h"

// Replaces every %NAME% that is set.
KivBasResult BasExpandEnvironment(KivBasStringView text, KivBasTextBuffer& expanded, size_t* needed = nullptr);
KivBasResult BasExpandEnvironment(KivBasStringView text, KivBasString& expanded);

// A variable that is unset or empty gives the empty text and BAS_S_VARIABLE_NOT_SET, a success.
KivBasResult KivBasQueryEnvironmentVariable(KivBasStringView name, KivBasTextBuffer& value, size_t* needed = nullptr);
KivBasResult KivBasQueryEnvironmentVariableAlloc(KivBasStringView name, KivBasString& value);

// Every name=value entry with its NUL, and the NUL that ends the block.
KivBasResult KivBasAssignEnvironmentBlock(KivBasString& block);
