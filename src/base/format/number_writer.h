#pragma once

#include <cstdint>

#include "base/format/directive.h"
#include "base/format/format_target.h"

// The formatter's number fields, for callers without a format text. All append, and none allocates for itself.
// A radix is 2 to 36, or 0 for 10. Only radix 10 shows a minus; the others show the bits of the value's own width.
// `out_length` receives the length of the whole field, also when it does not fit.

enum class KivBasFloatStyle : uint32_t { kGeneral, kFixed, kExponent };

KivBasResult KivBasFormatUnsigned(KivBasFormatTarget target, uint64_t value, uint32_t radix,
                                  const KivBasFormatSpec& spec, uint32_t* out_length = nullptr);
KivBasResult KivBasFormatSigned(KivBasFormatTarget target, int64_t value, uint32_t radix, const KivBasFormatSpec& spec,
                                uint32_t* out_length = nullptr);
// Rounds half up on the decimal digits, and shows at most 20 of them after the point.
KivBasResult KivBasFormatDouble(KivBasFormatTarget target, double value, KivBasFloatStyle style,
                                const KivBasFormatSpec& spec);

KivBasResult KivBasFormatUInt32Fixed(KivBasTextCursor& cursor, uint32_t value, uint32_t radix = 10,
                                     const KivBasFormatSpec& spec = {}, uint32_t* out_length = nullptr);
KivBasResult KivBasFormatInt32Fixed(KivBasTextCursor& cursor, int32_t value, uint32_t radix = 10,
                                    const KivBasFormatSpec& spec = {}, uint32_t* out_length = nullptr);
KivBasResult KivBasFormatUInt64Fixed(KivBasTextCursor& cursor, uint64_t value, uint32_t radix = 10,
                                     const KivBasFormatSpec& spec = {}, uint32_t* out_length = nullptr);
KivBasResult KivBasFormatInt64Fixed(KivBasTextCursor& cursor, int64_t value, uint32_t radix = 10,
                                    const KivBasFormatSpec& spec = {}, uint32_t* out_length = nullptr);
// Always decimal.
KivBasResult KivBasFormatIntegerToString(KivBasTextCursor& cursor, int8_t value, const KivBasFormatSpec& spec = {},
                                         uint32_t* out_length = nullptr);
KivBasResult KivBasFormatDoubleFixed(KivBasTextCursor& cursor, double value, KivBasFloatStyle style,
                                     const KivBasFormatSpec& spec = {});

// Up to seven digits and a NUL.
KivBasResult KivBasFormatUInt64Decimal(uint64_t value, wchar_t (&out)[8], uint32_t* out_length = nullptr);

// These append decimal digits to a string.
KivBasResult BasFormatUnsigned(uint32_t value, KivBasString& out, const KivBasFormatSpec& spec = {});
KivBasResult BasFormatInt64Text(uint64_t value, KivBasString& out, const KivBasFormatSpec& spec = {});
KivBasResult BasFormatSignedInt64Text(int64_t value, KivBasString& out, const KivBasFormatSpec& spec = {});
