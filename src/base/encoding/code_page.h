#pragma once

#include <cstdint>

#include "base/encoding/encoding.h"
#include "base/result.h"
#include "base/text/string_view.h"

// Conversions between UTF-16 and narrow text in a caller's array. Sizes leave out the NUL, capacities count it, and a
// target with any room is always terminated. The strings offer the same as AssignMultiByte and AssignFromWide.

KivBasResult BasMbToWideSize(KivBasEncoding encoding, KivBasStringViewA text, uint32_t& out_count);
// `out_count` receives the units written, or with BAS_E_BUFFER_TOO_SMALL the capacity that is needed.
KivBasResult BasMbToWide(KivBasEncoding encoding, KivBasStringViewA text, wchar_t* target, uint32_t capacity,
                         uint32_t* out_count = nullptr);

KivBasResult BasWideToMbSize(KivBasEncoding encoding, KivBasStringView text, uint32_t& out_size);
KivBasResult BasWideToMb(KivBasEncoding encoding, KivBasStringView text, char* target, uint32_t capacity);
