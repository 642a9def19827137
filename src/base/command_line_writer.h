#pragma once

#include "base/result.h"
#include "base/text/string.h"

// Each call appends a blank and one token that KivBasOptionList::Parse, and Windows' own argument rules, read back as
// the name and value given. What cannot be written so is refused with BAS_E_INVALIDARG, and the line stays as it was.

// "/name" when the value is empty, else "/name="value"". A name may hold no blank, quote, ':', '=' or NUL.
KivBasResult KivBasAppendOption(KivBasStringView name, KivBasStringView value, KivBasString& command_line);

// A plain argument, always in quotes, so that no '-' or '/' in it starts an option. It may not be empty.
KivBasResult KivBasAppendArgument(KivBasStringView value, KivBasString& command_line);
