#pragma once

// How the value of a key is spelled: tokens apart by blanks, double quotes around a token that holds any, and a
// comment after a semicolon.

#include "base/text/string.h"

struct KivLogConfigValue {
  // The token if there is exactly one, else everything before the comment as it is written.
  KivBasString text;
  KivBasStringVector tokens;
  KivBasString comment;
};

// Reads what follows the '=' of a key line. Misplaced or unclosed quotes give LOG_E_BAD_KEY_LINE.
KivBasResult LogConfigTokenizeValue(KivBasStringView source, KivLogConfigValue& value);

// Both append to `out`, with quotes where a text needs them.
KivBasResult LogConfigQuoteValue(KivBasStringView text, KivBasString& out);
KivBasResult LogConfigJoinTokens(const KivBasStringVector& tokens, KivBasString& out);
