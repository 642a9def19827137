#pragma once

// The environment for callers that try several sources in turn: here a variable that is unset or empty is a failure,
// BAS_E_NOT_FOUND. A failure leaves the output as it was.

#include "base/result.h"
#include "base/text/string_buffer.h"

class KivBasTextSink;

KivBasResult KivBasGetEnvironmentVariable(KivBasStringView name, KivBasStringBuffer value);
KivBasResult KivBasGetEnvironmentVariableToSink(KivBasStringView name, KivBasTextSink& value);

// The text may be the output's own.
KivBasResult KivBasExpandEnvironmentStrings(KivBasStringView text, KivBasStringBuffer expanded);
KivBasResult KivBasExpandEnvironmentStringsToSink(KivBasStringView text, KivBasTextSink& expanded);
