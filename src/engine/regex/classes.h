#pragma once

// Character classes. A class is a text of pairs, each the lowest and the highest character of one range.

#include "base/containers/vector.h"
#include "engine/regex/scanner.h"

// The class of "\d", "\l", "\s", "\u" or "\w" by its letter, and an empty one for any other.
KivBasStringView SetupRegexClassOfEscape(wchar_t letter);

// Reads what follows "[" or "[^", with the closing bracket, and appends its ranges.
KivBasResult SetupRegexParseClass(KivSetupRegexScanner& scanner, KivBasWcharVector& ranges);

// An ASCII letter is in a class when either of its cases is.
bool SetupRegexClassHolds(KivBasStringView ranges, wchar_t ch);
