#pragma once

// Every text that crosses between the binaries is a JSON object with a "data_version", which is written as 1 and may be
// any number when read. A Build function makes such a body as a value and leaves it alone when it fails, and a Write
// function makes its text. A Read function ignores members that it does not know and may have filled some outputs when
// it fails: with BAS_E_INVALID_DATA for a member that is missing, of another type or out of range, and with
// BAS_E_INVALIDARG for a number that is not the integer that it should be.

#include "base/json/variant.h"

// Compact, with the members in the order of their names.
KivBasResult SetupJsonToText(const KivBasVariant& value, KivBasStringBuffer json);

// 0 for a number that cannot be read.
double SetupJsonGetNumber(const KivBasVariant& number);
