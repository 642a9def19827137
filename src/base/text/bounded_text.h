#pragma once

#include "base/text/string_view.h"

// Copies into a caller's array of `capacity` characters, the NUL included. The text may overlap the array. A capacity
// of 0 is BAS_E_INVALIDARG; text that does not fit is BAS_E_BUFFER_TOO_SMALL and leaves the empty text.
KivBasResult KivBasTextCopy(wchar_t* destination, size_t capacity, KivBasStringView text);
KivBasResult KivBasTextCopyA(char* destination, size_t capacity, KivBasStringViewA text);
KivBasResult KivBasTextCopyRange(wchar_t* destination, size_t capacity, KivBasStringView text, size_t start,
                                 size_t count);
// Text that does not fit leaves the array alone. `out_count` receives the length copied, or the capacity needed.
KivBasResult BasTextCopyWithCount(wchar_t* destination, size_t capacity, KivBasStringView text, size_t* out_count);

// Appends at the array's NUL, or at `*length` when that is given and then updates it. Any failure leaves the array
// unchanged.
KivBasResult KivBasTextAppend(wchar_t* destination, size_t capacity, KivBasStringView text, size_t* length = nullptr);

// Copies without a NUL, also between overlapping ranges, and answers the end of the copy.
wchar_t* BasCopyCharsChecked(const wchar_t* first, const wchar_t* last, wchar_t* destination);
