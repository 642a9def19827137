#pragma once

#include <cstdint>

#include "base/json/variant.h"

class KivBasSeekableStream;

// Reads a text that is exactly one JSON object. A comma before a closing bracket and control characters inside strings
// are accepted. A repeated member name gives BAS_E_ALREADY_EXISTS; any other fault, and objects and arrays nested
// deeper than the build's KIV_JSON_MAX_DEPTH, give BAS_E_INVALID_DATA. A failure leaves `out` as it was.
KivBasResult KivBasJsonParseObject(KivBasStringView text, KivBasVariant& out);

// The same for the whole of a stream that holds UTF-8 without a byte order mark.
KivBasResult KivBasJsonParseStream(KivBasSeekableStream& stream, KivBasVariant& out);
