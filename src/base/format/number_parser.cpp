#include "base/format/number_parser.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

constexpr uint32_t kMaxExponent = 700;
// Further fraction digits cannot change a double, but would overflow the number that collects them.
constexpr double kLargestFraction = 1e300;

template <typename Char>
class NumberScanner {
 public:
  NumberScanner(const Char* text, uint32_t length) : next_(text), end_(text + length) {}

  bool Take(char expected) {
    if (next_ == end_ || *next_ != expected) return false;
    ++next_;
    return true;
  }

  bool TakeSignIsMinus() { return !Take('+') && Take('-'); }

  bool TakeDecimalDigit(uint32_t& digit) {
    if (digit = PeekDigit(); digit >= 10) return false;
    ++next_;
    return true;
  }

  // Gives the radix of the digits that follow.
  uint32_t TakePrefix(uint32_t radix) {
    const bool has_prefix = end_ - next_ > 2 && next_[0] == '0' && (next_[1] == 'x' || next_[1] == 'X');
    if (has_prefix && (radix == kAutomaticRadix || radix == 16)) {
      next_ += 2;
      return 16;
    }
    return radix == kAutomaticRadix ? 10 : radix;
  }

  uint64_t TakeDigits(uint32_t radix, uint64_t limit) {
    uint64_t value = 0;
    for (uint32_t digit; (digit = PeekDigit()) < radix && value <= (limit - digit) / radix; ++next_) {
      value = value * radix + digit;
    }
    return value;
  }

  KivBasResult Finish(const Char** stop) const {
    if (stop == nullptr) return BAS_OK;
    *stop = next_ == end_ ? nullptr : next_;
    return next_ == end_ ? BAS_OK : BAS_E_INVALIDARG;
  }

 private:
  uint32_t PeekDigit() const { return next_ != end_ ? KivBasDigitValue(static_cast<wchar_t>(*next_)) : UINT32_MAX; }

  const Char* next_;
  const Char* end_;
};

template <typename Signed>
KivBasResult ParseSigned(KivBasStringView text, Signed& out, uint32_t radix, const wchar_t** stop) {
  constexpr uint64_t kLargest = std::numeric_limits<Signed>::max();
  constexpr uint64_t kAllBits = std::numeric_limits<std::make_unsigned_t<Signed>>::max();
  NumberScanner scanner(text.Data(), text.Length());
  const bool negative = scanner.Take('-');
  radix = scanner.TakePrefix(radix);
  const uint64_t positive_limit = radix == 16 ? kAllBits : kLargest;
  const uint64_t magnitude = scanner.TakeDigits(radix, negative ? kLargest + 1 : positive_limit);
  out = static_cast<Signed>(negative ? 0 - magnitude : magnitude);
  return scanner.Finish(stop);
}

template <typename View, typename Unsigned, typename Char>
KivBasResult ParseUnsigned(View text, Unsigned& out, uint32_t radix, const Char** stop) {
  NumberScanner scanner(text.Data(), text.Length());
  if (scanner.Take('-')) {
    if (stop != nullptr) *stop = text.Data();
    return BAS_E_INVALIDARG;
  }
  radix = scanner.TakePrefix(radix);
  out = static_cast<Unsigned>(scanner.TakeDigits(radix, std::numeric_limits<Unsigned>::max()));
  return scanner.Finish(stop);
}

double TakeFraction(NumberScanner<wchar_t>& scanner, bool& has_digits) {
  double fraction = 0;
  uint32_t places = 0;
  for (uint32_t digit; scanner.TakeDecimalDigit(digit); has_digits = true) {
    if (fraction > kLargestFraction) continue;
    fraction = fraction * 10 + digit;
    ++places;
  }
  for (; places != 0; --places) fraction /= 10;
  return fraction;
}

double ApplyExponent(NumberScanner<wchar_t>& scanner, double value) {
  const bool negative = scanner.TakeSignIsMinus();
  uint64_t exponent = scanner.TakeDigits(10, UINT32_MAX);
  if (value == 0) return value;
  if (exponent > kMaxExponent) return negative ? 0 : std::copysign(std::numeric_limits<double>::infinity(), value);
  for (; exponent != 0; --exponent) value = negative ? value / 10 : value * 10;
  return value;
}

}  // namespace

KivBasResult KivBasParseInt32(KivBasStringView text, int32_t& out, const wchar_t** stop) {
  return ParseSigned(text, out, kAutomaticRadix, stop);
}

KivBasResult KivBasParseInt64(KivBasStringView text, int64_t& out, uint32_t radix, const wchar_t** stop) {
  return ParseSigned(text, out, radix, stop);
}

KivBasResult KivBasParseUInt32(KivBasStringView text, uint32_t& out, uint32_t radix, const wchar_t** stop) {
  return ParseUnsigned(text, out, radix, stop);
}

KivBasResult KivBasParseUInt64(KivBasStringView text, uint64_t& out, uint32_t radix, const wchar_t** stop) {
  return ParseUnsigned(text, out, radix, stop);
}

KivBasResult KivBasParseUInt64A(KivBasStringViewA text, uint64_t& out, const char** stop) {
  return ParseUnsigned(text, out, 10, stop);
}

KivBasResult KivBasParseUInt16(KivBasStringView text, uint16_t& out) {
  uint32_t value;
  KIV_TRY(KivBasParseUInt32(text, value));
  out = static_cast<uint16_t>(value);
  return BAS_OK;
}

KivBasResult KivBasParseDouble(KivBasStringView text, double& out) {
  NumberScanner scanner(text.Data(), text.Length());
  const bool negative = scanner.TakeSignIsMinus();
  double value = 0;
  bool has_digits = false;
  for (uint32_t digit; scanner.TakeDecimalDigit(digit); has_digits = true) value = value * 10 + digit;
  if (scanner.Take('.') || scanner.Take(',')) value += TakeFraction(scanner, has_digits);
  if (negative) value = -value;
  if (scanner.Take('e') || scanner.Take('E')) {
    if (!has_digits) return BAS_E_INVALIDARG;
    value = ApplyExponent(scanner, value);
  }
  out = value;
  return KivBasCheckFiniteDouble(value);
}

KivBasResult KivBasCheckFiniteDouble(double value) { return std::isinf(value) ? BAS_W_INFINITE : BAS_OK; }
