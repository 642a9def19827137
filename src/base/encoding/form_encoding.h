#pragma once

#include "base/containers/vector.h"
#include "base/result.h"
#include "base/text/string_view.h"

// Bodies of the type application/x-www-form-urlencoded. Both functions append to `out`.

// Letters and digits stay, a blank becomes '+', a line feed with or without its return "%0D%0A", any other byte "%XX".
KivBasResult KivBasFormEncode(KivBasStringViewA bytes, KivBasByteVector& out);
// "name=value", after a '&' unless `out` is empty.
KivBasResult KivBasFormAppendField(KivBasStringViewA name, KivBasStringViewA value, KivBasByteVector& out);
