#pragma once

#include "base/result.h"

// Why a file is not trusted. These have the severity of warnings, and so they are failures.
inline constexpr KivBasResult FMW_W_DIGEST_FAILED{0xA0018FA3};
inline constexpr KivBasResult FMW_W_UNKNOWN_DIGEST{0xA0018FA4};
inline constexpr KivBasResult FMW_W_SIGNATURE_MISMATCH{0xA0018FA6};
inline constexpr KivBasResult FMW_W_MALFORMED_SIGNATURE{0xA0018FA7};
inline constexpr KivBasResult FMW_W_UNSUPPORTED_DER{0xA0018FA8};
inline constexpr KivBasResult FMW_W_BAD_CERTIFICATE{0xA0018FA9};
inline constexpr KivBasResult FMW_W_BAD_ALGORITHM{0xA0018FAA};
inline constexpr KivBasResult FMW_W_NOT_SIGNED{0xA0018FB6};
inline constexpr KivBasResult FMW_W_UNSUPPORTED_FILE{0xA0018FB8};
inline constexpr KivBasResult FMW_W_MALFORMED_FILE{0xA0018FD8};
inline constexpr KivBasResult FMW_W_PREMATURE_END{0xA0018FE0};
inline constexpr KivBasResult FMW_W_SCAN_FINISHED{0xA0018FF0};
