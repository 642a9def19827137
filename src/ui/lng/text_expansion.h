#pragma once

// What is done to a text once it has been found.

#include <span>

#include "ui/lng/plural_expr.h"

// Where the parameters of a token or text begin: at the first '|' that is not one of a pair, else at the end.
size_t KivUiFindParameters(KivBasStringView text);

// Whether a text of `length` characters may grow by `added` and lose `removed` of them: LNG_E_TEXT_TOO_LONG when it
// would come to more than `limit`.
KivBasResult KivUiCheckGrowth(size_t length, size_t removed, uint64_t added, size_t limit);

// "%n% files|%n%=3|" becomes "3 files", and "||" a single '|'. A text that the values would make longer than `limit`
// fails with LNG_E_TEXT_TOO_LONG before it is built, and is left alone.
KivBasResult KivUiApplyParameters(KivBasString& text, size_t limit);

// Replaces each "%PF(k;" prefix RS form RS form RS ... ")" by the prefix and the form that the rule gives for the k-th
// number. RS is U+001E. A failure leaves `out` alone.
KivBasResult KivUiExpandPlurals(const KivUiPluralRule& rule, KivBasStringView text, std::span<const uint32_t> numbers,
                                KivBasString& out);
