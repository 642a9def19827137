#pragma once

#include <initializer_list>

#include "base/text/string.h"
#include "log/core/value.h"

// Stands for a carriage return or a line feed inside a message, which never spans lines.
inline constexpr wchar_t kLogLineBreakMark = L'\v';

// Appends the values, up to an end tag if there is one, as 'DWORD:0x0000002a', 'STR:text'.
KivBasResult LogFormatValues(std::initializer_list<KivLogValue> values, KivBasString& out);

// Appends the text with quotes doubled, line breaks marked and NULs spelled out.
KivBasResult LogAppendEscapedText(KivBasStringView text, KivBasString& out);
