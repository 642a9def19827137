#pragma once

// What is done to a text once it has been found.

#include <span>

#include "ui/lng/plural_expr.h"

// Where the parameters of a token or text begin: at the first '|' that is not one of a pair, else at the end.
size_t KivUiFindParameters(KivBasStringView text);

// "%n% files|%n%=3|" becomes "3 files", and "||" a single '|'.
KivBasResult KivUiApplyParameters(KivBasString& text);

// Replaces each "%PF(k;" prefix RS form RS form RS ... ")" by the prefix and the form that the rule gives for the k-th
// number. RS is U+001E. A failure leaves `out` alone.
KivBasResult KivUiExpandPlurals(const KivUiPluralRule& rule, KivBasStringView text, std::span<const uint32_t> numbers,
                                KivBasString& out);
