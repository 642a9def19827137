/*
 * Results for compound files whose stream sizes or child links cannot hold.
 */
#pragma once

#include "formats/trust/results.h"

inline constexpr KivBasResult FMW_W_MALFORMED_COMPOUND_FILE{0xA0018FD3};
inline constexpr KivBasResult FMW_E_NO_SUCH_ENTRY{0xE0010015};
