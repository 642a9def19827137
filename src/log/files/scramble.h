#pragma once

#include "base/containers/vector.h"
#include "base/text/string.h"

// Appends 'a' and the Base64 of a key's number and the text's bytes under that key, which is one of the build's
// sixteen. This keeps a log from casual eyes and no more: tools/logs.py undoes it.
KivBasResult LogScrambleText(const KivBasString& text, KivBasString& out);

// Appends the byte 'a', by which a reader knows that it has the right key, and the text in UTF-8. An unpaired
// surrogate gives BAS_E_INVALID_DATA.
KivBasResult LogUtf8Bytes(KivBasStringView text, KivBasByteVector& bytes);
