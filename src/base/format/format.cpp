#include "base/format/format.h"

#include <algorithm>
#include <iterator>

#include "base/encoding/code_page.h"
#include "base/format/number_writer.h"

namespace {

using Kind = KivBasFormatArg::Kind;
using Modifier = KivBasLengthModifier;

constexpr uint32_t kLocalTextCapacity = 512;

uint32_t BitWidthOf(Modifier modifier, const KivBasFormatArg& argument) {
  switch (modifier) {
    case Modifier::kNone:
      return argument.kind() == Kind::kLongInteger ? 64 : 32;
    case Modifier::kByte:
      return 8;
    case Modifier::kShort:
      return 16;
    case Modifier::kInt64:
    case Modifier::kLongLong:
      return 64;
    default:
      return 32;
  }
}

bool IsTextConversion(const KivBasFormatSpec& spec) {
  const Modifier modifier = spec.length_modifier;
  if (spec.conversion == 'Z') return modifier == Modifier::kNone || modifier == Modifier::kCountedWide;
  return spec.conversion == 's' &&
         (modifier == Modifier::kNone || modifier == Modifier::kLong || modifier == Modifier::kShort);
}

// One walk over a format text and its arguments.
class Formatter {
 public:
  Formatter(KivBasFormatTarget target, KivBasFormatArgs args, KivBasEncoding encoding)
      : target_(target), next_(args.begin()), end_(args.end()), encoding_(encoding) {}

  KivBasResult Run(KivBasStringView format) {
    const wchar_t* position = format.Data();
    const wchar_t* const end = position + format.Length();
    while (true) {
      const wchar_t* const percent = std::find(position, end, L'%');
      KIV_TRY(target_.Write({position, static_cast<uint32_t>(percent - position)}));
      if (percent == end) return BAS_OK;
      position = KivBasParseFormatSpec(percent + 1, end, spec_);
      if (position == nullptr) {
        KIV_TRY(target_.Write(L"%"));
        position = percent + 1;
      } else {
        KIV_TRY(TakeStarArguments());
        KIV_TRY(Convert({percent, static_cast<uint32_t>(position - percent)}));
      }
    }
  }

 private:
  const KivBasFormatArg* Take() { return next_ != end_ ? next_++ : nullptr; }

  KivBasResult TakeInteger(uint32_t& value) {
    const KivBasFormatArg* argument = Take();
    if (argument == nullptr || !argument->IsInteger()) return BAS_E_INVALIDARG;
    value = static_cast<uint32_t>(argument->bits());
    return BAS_OK;
  }

  KivBasResult TakeStarArguments() {
    if (spec_.width_from_argument) {
      KIV_TRY(TakeInteger(spec_.width));
      if (static_cast<int32_t>(spec_.width) < 0) {
        spec_.left_align = true;
        spec_.width = 0 - spec_.width;
        if (spec_.width > INT32_MAX) return BAS_E_INVALIDARG;
      }
    }
    return spec_.precision_from_argument ? TakeInteger(spec_.precision) : BAS_OK;
  }

  KivBasResult Convert(KivBasStringView specification) {
    spec_.uppercase = spec_.conversion == 'X' || spec_.conversion == 'E' || spec_.conversion == 'G';
    switch (spec_.conversion) {
      case '%':
        return target_.Write(L"%");
      case 'c':
        return ConvertCharacter();
      case 'd':
      case 'i':
      case 'u':
        return ConvertInteger(10);
      case 'o':
        return ConvertInteger(8);
      case 'x':
      case 'X':
        return ConvertInteger(16);
      case 'p':
        return ConvertAddress();
      case 'e':
      case 'E':
        return ConvertDouble(KivBasFloatStyle::kExponent);
      case 'f':
        return ConvertDouble(KivBasFloatStyle::kFixed);
      case 'g':
      case 'G':
        return ConvertDouble(KivBasFloatStyle::kGeneral);
      default:
        return IsTextConversion(spec_) ? ConvertText() : target_.Write(specification);
    }
  }

  KivBasResult ConvertCharacter() {
    uint32_t unit;
    KIV_TRY(TakeInteger(unit));
    return target_.Repeat(static_cast<wchar_t>(unit), 1);
  }

  KivBasResult ConvertInteger(uint32_t radix) {
    if (spec_.length_modifier == Modifier::kCountedWide) return BAS_OK;
    const KivBasFormatArg* argument = Take();
    if (argument == nullptr || !argument->IsInteger()) return BAS_E_INVALIDARG;
    if (spec_.has_precision) spec_.zero_pad = false;

    const uint32_t unused_bits = 64 - BitWidthOf(spec_.length_modifier, *argument);
    const uint64_t top_aligned = argument->bits() << unused_bits;
    if (spec_.conversion == 'd' || spec_.conversion == 'i') {
      return KivBasFormatSigned(target_, static_cast<int64_t>(top_aligned) >> unused_bits, radix, spec_);
    }
    spec_.plus_sign = spec_.space_sign = false;
    return KivBasFormatUnsigned(target_, top_aligned >> unused_bits, radix, spec_);
  }

  KivBasResult ConvertAddress() {
    uint32_t address;
    KIV_TRY(TakeInteger(address));
    spec_.zero_pad = true;
    return KivBasFormatUnsigned(target_, address, 16, spec_);
  }

  KivBasResult ConvertDouble(KivBasFloatStyle style) {
    const KivBasFormatArg* argument = Take();
    if (argument == nullptr || argument->kind() != Kind::kDouble) return BAS_E_INVALIDARG;
    spec_.exponent_sign = true;
    return KivBasFormatDouble(target_, argument->number(), style, spec_);
  }

  KivBasResult ConvertText() {
    const KivBasFormatArg* text = Take();
    if (text == nullptr || (text->kind() != Kind::kWideText && text->kind() != Kind::kNarrowText)) {
      return BAS_E_INVALIDARG;
    }
    if (text->IsNullText()) return WriteText(L"(null)");
    if (text->kind() == Kind::kWideText) {
      return WriteText({text->TextData<wchar_t>(), text->TextLength<wchar_t>(TextLimit())});
    }
    return WriteNarrowText({text->TextData<char>(), text->TextLength<char>(UINT32_MAX)});
  }

  KivBasResult WriteNarrowText(KivBasStringViewA text) {
    if (text.IsEmpty()) return BAS_OK;
    wchar_t local[kLocalTextCapacity];
    uint32_t count;
    const KivBasResult result = BasMbToWide(encoding_, text, local, std::size(local), &count);
    if (result != BAS_E_BUFFER_TOO_SMALL) return Failed(result) ? result : WriteText({local, count});

    KivBasString wide;
    KIV_TRY(wide.AssignMultiByte(encoding_, text));
    return WriteText(wide);
  }

  KivBasResult WriteText(KivBasStringView text) {
    using Padding = KivBasFormatTarget::Padding;
    return target_.WriteField({}, text.Left(TextLimit()), spec_.width,
                              spec_.left_align ? Padding::kBlanksAfter : Padding::kBlanksBefore);
  }

  uint32_t TextLimit() const { return spec_.has_precision ? spec_.precision : UINT32_MAX; }

  KivBasFormatTarget target_;
  const KivBasFormatArg* next_;
  const KivBasFormatArg* end_;
  KivBasEncoding encoding_;
  KivBasFormatSpec spec_;
};

// Hands the finished text to `store`. The output is not touched before, so an argument may point into it.
template <typename Store>
KivBasResult FormatAndStore(KivBasStringView format, KivBasFormatArgs args, Store store) {
  wchar_t local[kLocalTextCapacity];
  uint32_t count;
  const KivBasResult result = KivBasFormatFixed(local, std::size(local), format, args, &count);
  if (result != BAS_E_BUFFER_TOO_SMALL) return Failed(result) ? result : store({local, count});

  KivBasString text;
  KIV_TRY(KivBasFormatTo(KivBasFormatTarget(text), format, args));
  return store(text);
}

}  // namespace

KivBasResult KivBasFormatTo(KivBasFormatTarget target, KivBasStringView format, KivBasFormatArgs args,
                            KivBasEncoding encoding) {
  return Formatter(target, args, encoding).Run(format);
}

KivBasResult KivBasFormatToBuffer(KivBasStringBuffer out, KivBasStringView format, KivBasFormatArgs args,
                                  KivBasEncoding encoding) {
  return KivBasFormatTo(KivBasFormatTarget(out), format, args, encoding);
}

KivBasResult BasFormatStringV(KivBasString& out, KivBasStringView format, KivBasFormatArgs args) {
  return out.FormatV(format, args);
}

KivBasResult KivBasFormatFixed(wchar_t* buffer, uint32_t capacity, KivBasStringView format, KivBasFormatArgs args,
                               uint32_t* out_count, KivBasEncoding encoding) {
  if (capacity == 0) return BAS_E_INVALIDARG;
  KivBasTextCursor cursor{buffer, buffer + capacity - 1};
  const KivBasResult result = KivBasFormatTo(KivBasFormatTarget(cursor), format, args, encoding);
  *cursor.cur = 0;
  if (out_count != nullptr) *out_count = cursor.cur - buffer;
  return result;
}

KivBasResult KivBasString::FormatV(KivBasStringView format, KivBasFormatArgs args) {
  return FormatAndStore(format, args, [this](KivBasStringView text) { return Assign(text); });
}

KivBasResult KivBasString::AppendFormatV(KivBasStringView format, KivBasFormatArgs args) {
  return FormatAndStore(format, args, [this](KivBasStringView text) { return Append(text); });
}

KivBasResult KivBasStringBuffer::FormatV(KivBasStringView format, KivBasFormatArgs args) const {
  const KivBasResult result = FormatAndStore(format, args, [this](KivBasStringView text) { return Assign(text); });
  if (Failed(result)) (void)Resize(0);
  return result;
}

KivBasResult KivBasStringBuffer::AppendFormatV(KivBasStringView format, KivBasFormatArgs args) const {
  return FormatAndStore(format, args, [this](KivBasStringView text) { return Append(text); });
}
