#include "base/format/number_writer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr uint32_t kMaxRadix = 36;
constexpr uint32_t kMaxIntegerPrecision = 32;
constexpr uint32_t kDefaultFloatPrecision = 6;
constexpr uint32_t kMaxFloatPrecision = 20;
constexpr int kLeastPlainExponent = -4;
constexpr uint32_t kMaxFloatText = 309 + 1 + kMaxFloatPrecision;

KivBasFormatTarget::Padding PaddingOf(const KivBasFormatSpec& spec) {
  if (spec.left_align) return KivBasFormatTarget::Padding::kBlanksAfter;
  return spec.zero_pad ? KivBasFormatTarget::Padding::kZerosBetween : KivBasFormatTarget::Padding::kBlanksBefore;
}

KivBasStringView SignOf(bool negative, const KivBasFormatSpec& spec) {
  if (negative) return L"-";
  if (spec.plus_sign) return L"+";
  return spec.space_sign ? L" " : L"";
}

KivBasResult WriteInteger(KivBasFormatTarget target, uint64_t magnitude, bool negative, uint32_t radix,
                          const KivBasFormatSpec& spec, uint32_t* out_length) {
  if (radix == 0) radix = 10;
  if (radix < 2 || radix > kMaxRadix) return BAS_E_INVALIDARG;

  wchar_t lead[3];
  const KivBasStringView sign = SignOf(negative, spec);
  uint32_t lead_length = std::copy_n(sign.Data(), sign.Length(), lead) - lead;
  if (spec.alternate && radix == 16 && magnitude != 0) {
    lead[lead_length++] = L'0';
    lead[lead_length++] = spec.uppercase ? L'X' : L'x';
  }

  wchar_t digits[64];
  wchar_t* const end = std::end(digits);
  wchar_t* first = end;
  for (; magnitude != 0; magnitude /= radix) {
    const auto digit = static_cast<uint32_t>(magnitude % radix);
    *--first = static_cast<wchar_t>(digit < 10 ? L'0' + digit : (spec.uppercase ? L'A' : L'a') + digit - 10);
  }
  if (spec.alternate && radix == 8) *--first = L'0';
  const uint32_t least_digits = spec.has_precision ? std::min(spec.precision, kMaxIntegerPrecision) : 1;
  while (first > end - least_digits) *--first = L'0';

  const auto digit_count = static_cast<uint32_t>(end - first);
  if (out_length != nullptr) *out_length = std::max(spec.width, lead_length + digit_count);
  return target.WriteField({lead, lead_length}, {first, digit_count}, spec.width, PaddingOf(spec));
}

bool IsDecimal(uint32_t radix) { return radix == 0 || radix == 10; }

// The leading decimal digits of a finite magnitude. They come from plain double arithmetic, which makes the text the
// same in every module whatever its runtime library.
class DecimalDigits {
 public:
  explicit DecimalDigits(double magnitude) {
    for (; magnitude >= 10; magnitude /= 10) ++exponent_;
    for (; magnitude != 0 && magnitude < 1; magnitude *= 10) --exponent_;
    for (uint8_t& digit : digits_) {
      digit = static_cast<uint8_t>(magnitude);
      magnitude = (magnitude - digit) * 10;
    }
  }

  // The power of ten of the first digit.
  int exponent() const { return exponent_; }

  wchar_t AtPower(int power) const {
    const int index = exponent_ - power;
    return static_cast<wchar_t>(L'0' + (index >= 0 && index < kCount ? digits_[index] : 0));
  }

  void RoundHalfUp(int kept_digits) {
    if (kept_digits < 0 || kept_digits >= kCount || digits_[kept_digits] < 5) return;
    for (int index = kept_digits - 1; index >= 0; --index) {
      if (++digits_[index] < 10) return;
      digits_[index] = 0;
    }
    std::fill_n(digits_, kCount, 0);
    digits_[0] = 1;
    ++exponent_;
  }

 private:
  static constexpr int kCount = 31;

  uint8_t digits_[kCount];
  int exponent_ = 0;
};

struct FloatLayout {
  bool with_exponent;
  int fraction_digits;
};

FloatLayout RoundGeneral(DecimalDigits& digits, int significant, bool keep_zeros) {
  digits.RoundHalfUp(significant);
  const int exponent = digits.exponent();
  const bool with_exponent = exponent >= significant || exponent < kLeastPlainExponent;
  const int unit_power = with_exponent ? exponent : 0;
  int fraction_digits = significant - 1 - (exponent - unit_power);
  while (!keep_zeros && fraction_digits > 0 && digits.AtPower(unit_power - fraction_digits) == L'0') --fraction_digits;
  return {with_exponent, fraction_digits};
}

FloatLayout Round(DecimalDigits& digits, KivBasFloatStyle style, const KivBasFormatSpec& spec) {
  const int precision = spec.has_precision ? std::min(spec.precision, kMaxFloatPrecision) : kDefaultFloatPrecision;
  if (style == KivBasFloatStyle::kGeneral) return RoundGeneral(digits, std::max(precision, 1), spec.alternate);
  const bool with_exponent = style == KivBasFloatStyle::kExponent;
  digits.RoundHalfUp((with_exponent ? 0 : digits.exponent()) + 1 + precision);
  return {with_exponent, precision};
}

KivBasResult WriteFinite(KivBasTextCursor& cursor, double magnitude, KivBasFloatStyle style,
                         const KivBasFormatSpec& spec) {
  DecimalDigits digits(magnitude);
  const FloatLayout layout = Round(digits, style, spec);
  const int unit_power = layout.with_exponent ? digits.exponent() : 0;
  for (int power = std::max(digits.exponent(), unit_power); power >= unit_power; --power) {
    *cursor.cur++ = digits.AtPower(power);
  }
  if (layout.fraction_digits > 0 || spec.alternate) *cursor.cur++ = L'.';
  for (int place = 1; place <= layout.fraction_digits; ++place) *cursor.cur++ = digits.AtPower(unit_power - place);
  if (!layout.with_exponent) return BAS_OK;
  *cursor.cur++ = spec.uppercase ? L'E' : L'e';
  return KivBasFormatInt32Fixed(cursor, digits.exponent(), 10,
                                {.plus_sign = spec.exponent_sign, .has_precision = true, .precision = 2});
}

}  // namespace

KivBasResult KivBasFormatUnsigned(KivBasFormatTarget target, uint64_t value, uint32_t radix,
                                  const KivBasFormatSpec& spec, uint32_t* out_length) {
  return WriteInteger(target, value, false, radix, spec, out_length);
}

KivBasResult KivBasFormatSigned(KivBasFormatTarget target, int64_t value, uint32_t radix, const KivBasFormatSpec& spec,
                                uint32_t* out_length) {
  const bool negative = value < 0 && IsDecimal(radix);
  const auto bits = static_cast<uint64_t>(value);
  return WriteInteger(target, negative ? 0 - bits : bits, negative, radix, spec, out_length);
}

KivBasResult KivBasFormatDouble(KivBasFormatTarget target, double value, KivBasFloatStyle style,
                                const KivBasFormatSpec& spec) {
  if (std::isnan(value)) return target.WriteField(SignOf(false, spec), L"nan", spec.width, PaddingOf(spec));
  const KivBasStringView sign = SignOf(value < 0, spec);
  if (std::isinf(value)) return target.WriteField(sign, L"inf", spec.width, PaddingOf(spec));

  wchar_t text[kMaxFloatText];
  KivBasTextCursor cursor{text, std::end(text)};
  KIV_TRY(WriteFinite(cursor, std::fabs(value), style, spec));
  return target.WriteField(sign, {text, static_cast<uint32_t>(cursor.cur - text)}, spec.width, PaddingOf(spec));
}

KivBasResult KivBasFormatUInt32Fixed(KivBasTextCursor& cursor, uint32_t value, uint32_t radix,
                                     const KivBasFormatSpec& spec, uint32_t* out_length) {
  return KivBasFormatUInt64Fixed(cursor, value, radix, spec, out_length);
}

KivBasResult KivBasFormatInt32Fixed(KivBasTextCursor& cursor, int32_t value, uint32_t radix,
                                    const KivBasFormatSpec& spec, uint32_t* out_length) {
  const int64_t widened = IsDecimal(radix) ? int64_t{value} : int64_t{static_cast<uint32_t>(value)};
  return KivBasFormatInt64Fixed(cursor, widened, radix, spec, out_length);
}

KivBasResult KivBasFormatUInt64Fixed(KivBasTextCursor& cursor, uint64_t value, uint32_t radix,
                                     const KivBasFormatSpec& spec, uint32_t* out_length) {
  return KivBasFormatUnsigned(KivBasFormatTarget(cursor), value, radix, spec, out_length);
}

KivBasResult KivBasFormatInt64Fixed(KivBasTextCursor& cursor, int64_t value, uint32_t radix,
                                    const KivBasFormatSpec& spec, uint32_t* out_length) {
  return KivBasFormatSigned(KivBasFormatTarget(cursor), value, radix, spec, out_length);
}

KivBasResult KivBasFormatIntegerToString(KivBasTextCursor& cursor, int8_t value, const KivBasFormatSpec& spec,
                                         uint32_t* out_length) {
  return KivBasFormatInt64Fixed(cursor, value, 10, spec, out_length);
}

KivBasResult KivBasFormatDoubleFixed(KivBasTextCursor& cursor, double value, KivBasFloatStyle style,
                                     const KivBasFormatSpec& spec) {
  return KivBasFormatDouble(KivBasFormatTarget(cursor), value, style, spec);
}

KivBasResult KivBasFormatUInt64Decimal(uint64_t value, wchar_t (&out)[8], uint32_t* out_length) {
  KivBasTextCursor cursor{out, std::end(out) - 1};
  const KivBasResult result = KivBasFormatUInt64Fixed(cursor, value, 10, {}, out_length);
  *cursor.cur = 0;
  return result;
}

KivBasResult BasFormatUnsigned(uint32_t value, KivBasString& out, const KivBasFormatSpec& spec) {
  return BasFormatInt64Text(value, out, spec);
}

KivBasResult BasFormatInt64Text(uint64_t value, KivBasString& out, const KivBasFormatSpec& spec) {
  return KivBasFormatUnsigned(KivBasFormatTarget(out), value, 10, spec);
}

KivBasResult BasFormatSignedInt64Text(int64_t value, KivBasString& out, const KivBasFormatSpec& spec) {
  return KivBasFormatSigned(KivBasFormatTarget(out), value, 10, spec);
}
