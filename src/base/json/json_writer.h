#pragma once

#include <cstdint>

#include "base/format/directive.h"
#include "base/json/variant.h"

// Compact JSON text, with an object's members in its own order. All of these append to `out`, which after a failure
// keeps what had been written.

KivBasResult KivBasJsonWriteValue(const KivBasVariant& value, KivBasString& out);
KivBasResult KivBasJsonWriteObject(const KivBasVariantObject& object, KivBasString& out);
KivBasResult KivBasJsonWriteArray(const KivBasVariantArray& array, KivBasString& out);
// Escapes only the quote, the backslash and the control characters.
KivBasResult KivBasJsonWriteString(KivBasStringView text, KivBasString& out);
KivBasResult KivBasJsonWriteBool(bool flag, KivBasString& out);
KivBasResult KivBasJsonWriteHex(uint16_t value, const KivBasFormatSpec& spec, KivBasString& out);
