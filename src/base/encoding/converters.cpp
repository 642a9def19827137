#include "base/encoding/converters.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "base/encoding/base64.h"

namespace {

constexpr uint32_t kFirstHighSurrogate = 0xD800;
constexpr uint32_t kFirstLowSurrogate = 0xDC00;
constexpr uint32_t kSurrogateBits = 10;
constexpr uint32_t kSurrogateMask = (1 << kSurrogateBits) - 1;
constexpr uint32_t kFirstPairedCodePoint = 0x10000;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

constexpr bool IsHighSurrogate(uint32_t unit) { return (unit & ~kSurrogateMask) == kFirstHighSurrogate; }
constexpr bool IsLowSurrogate(uint32_t unit) { return (unit & ~kSurrogateMask) == kFirstLowSurrogate; }
constexpr uint32_t LowSurrogateOf(uint32_t code_point) { return kFirstLowSurrogate | (code_point & kSurrogateMask); }
constexpr uint32_t HighSurrogateOf(uint32_t code_point) {
  return kFirstHighSurrogate | ((code_point - kFirstPairedCodePoint) >> kSurrogateBits);
}
constexpr uint32_t JoinSurrogates(uint32_t high, uint32_t low) {
  return kFirstPairedCodePoint + ((high & kSurrogateMask) << kSurrogateBits) + (low & kSurrogateMask);
}

// Takes the bytes of one character at a time, all of them or none. Without a target it only counts them.
class ByteOutput {
 public:
  ByteOutput(void* target, uint32_t capacity)
      : target_(static_cast<uint8_t*>(target)), capacity_(target != nullptr ? capacity : UINT32_MAX) {}

  uint32_t size() const { return size_; }

  KivBasResult Write(const uint8_t* bytes, uint32_t count) {
    if (count > capacity_ - size_) return target_ != nullptr ? BAS_E_BUFFER_TOO_SMALL : BAS_E_OUTOFMEMORY;
    if (target_ != nullptr) std::copy_n(bytes, count, target_ + size_);
    size_ += count;
    return BAS_OK;
  }

  // Writes the low byte of each value.
  template <typename... Values>
  KivBasResult WriteBytes(Values... values) {
    const uint8_t bytes[] = {static_cast<uint8_t>(values)...};
    return Write(bytes, sizeof bytes);
  }

 private:
  uint8_t* target_;
  uint32_t capacity_;
  uint32_t size_ = 0;
};

// Each encoding below has Read, which hands the code points of a text to `emit`, and Write for one code point.

struct Latin1 {
  static KivBasResult Read(KivBasByteView source, auto emit) {
    for (const uint8_t byte : source) KIV_TRY(emit(byte));
    return BAS_OK;
  }

  static KivBasResult Write(uint32_t code_point, ByteOutput& output) {
    return output.WriteBytes(code_point <= UINT8_MAX ? code_point : '?');
  }
};

struct Utf16 {
  static KivBasResult Read(KivBasByteView source, auto emit) {
    if (source.Size() % 2 != 0) return BAS_E_INVALID_DATA;
    const uint8_t* next = source.begin();
    const auto take_unit = [&next] {
      next += 2;
      return static_cast<uint32_t>(next[-2] | next[-1] << 8);
    };
    while (next != source.end()) {
      uint32_t code_point = take_unit();
      if (IsLowSurrogate(code_point)) return BAS_E_INVALID_DATA;
      if (IsHighSurrogate(code_point)) {
        const uint32_t low = next != source.end() ? take_unit() : 0;
        if (!IsLowSurrogate(low)) return BAS_E_INVALID_DATA;
        code_point = JoinSurrogates(code_point, low);
      }
      KIV_TRY(emit(code_point));
    }
    return BAS_OK;
  }

  static KivBasResult Write(uint32_t code_point, ByteOutput& output) {
    if (code_point < kFirstPairedCodePoint) return output.WriteBytes(code_point, code_point >> 8);
    const uint32_t high = HighSurrogateOf(code_point);
    const uint32_t low = LowSurrogateOf(code_point);
    return output.WriteBytes(high, high >> 8, low, low >> 8);
  }
};

struct Utf8 {
  // The least code point that needs a sequence of each length.
  static constexpr uint32_t kLeastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

  static constexpr bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }
  static constexpr uint32_t Continuation(uint32_t bits) { return 0x80 | (bits & 0x3F); }

  static KivBasResult ReadSequence(const uint8_t*& next, const uint8_t* end, uint32_t& code_point) {
    const int length = std::countl_one(*next);
    if (length >= std::ssize(kLeastOfLength) || length > end - next) return BAS_E_INVALID_DATA;
    code_point = *next++ & (0x7F >> length);
    for (int index = 1; index < length; ++index, ++next) {
      if (!IsContinuation(*next)) return BAS_E_INVALID_DATA;
      code_point = code_point << 6 | (*next & 0x3F);
    }
    return code_point >= kLeastOfLength[length] && code_point <= kLastCodePoint ? BAS_OK : BAS_E_INVALID_DATA;
  }

  // A stray continuation byte is dropped, and an encoded surrogate passes.
  static KivBasResult Read(KivBasByteView source, auto emit) {
    for (const uint8_t* next = source.begin(); next != source.end();) {
      if (*next < kLeastOfLength[2]) {
        KIV_TRY(emit(*next++));
      } else if (IsContinuation(*next)) {
        ++next;
      } else {
        uint32_t code_point;
        KIV_TRY(ReadSequence(next, source.end(), code_point));
        KIV_TRY(emit(code_point));
      }
    }
    return BAS_OK;
  }

  static KivBasResult Write(uint32_t value, ByteOutput& output) {
    if (value < kLeastOfLength[2]) return output.WriteBytes(value);
    if (value < kLeastOfLength[3]) return output.WriteBytes(0xC0 | value >> 6, Continuation(value));
    if (value < kLeastOfLength[4]) {
      return output.WriteBytes(0xE0 | value >> 12, Continuation(value >> 6), Continuation(value));
    }
    return output.WriteBytes(0xF0 | value >> 18, Continuation(value >> 12), Continuation(value >> 6),
                             Continuation(value));
  }
};

// RFC 2152. Writing keeps state between characters, and Finish closes a run that is still open.
class Utf7 {
 public:
  static KivBasResult Read(KivBasByteView source, auto emit) {
    for (const uint8_t* next = source.begin(); next != source.end();) {
      const uint8_t byte = *next++;
      if (byte != '+') {
        KIV_TRY(emit(byte));
        continue;
      }
      const uint8_t* const run = next;
      KIV_TRY(ReadRun(next, source.end(), emit));
      if (next == source.end() || *next != '-') continue;
      if (next++ == run) KIV_TRY(emit('+'));
    }
    return BAS_OK;
  }

  KivBasResult Write(uint32_t code_point, ByteOutput& output) {
    if (IsDirect(code_point)) {
      CloseRun();
      Add(code_point);
      if (code_point == '+') Add('-');
    } else if (code_point < kFirstPairedCodePoint) {
      AddToRun(code_point);
    } else {
      AddToRun(HighSurrogateOf(code_point));
      AddToRun(LowSurrogateOf(code_point));
    }
    return Flush(output);
  }

  KivBasResult Finish(ByteOutput& output) {
    CloseRun();
    return Flush(output);
  }

 private:
  static KivBasResult ReadRun(const uint8_t*& next, const uint8_t* end, auto emit) {
    uint32_t bits = 0;
    uint32_t bit_count = 0;
    uint32_t high = 0;
    for (; next != end && BasBase64Value(*next) != kNotBase64; ++next) {
      bits = bits << 6 | BasBase64Value(*next);
      if ((bit_count += 6) < 16) continue;
      bit_count -= 16;
      const uint32_t unit = (bits >> bit_count) & UINT16_MAX;
      if (high != 0 && !IsLowSurrogate(unit)) return BAS_E_INVALID_DATA;
      if (!IsHighSurrogate(unit)) KIV_TRY(emit(high != 0 ? JoinSurrogates(high, unit) : unit));
      high = IsHighSurrogate(unit) ? unit : 0;
    }
    return high == 0 ? BAS_OK : BAS_E_INVALID_DATA;
  }

  static bool IsDirect(uint32_t code_point) {
    // The search takes in the literal's NUL, which is a direct character too.
    static constexpr char kOthers[] = "\t\n\r '(),-.:?";
    if (code_point > INT8_MAX) return false;
    return BasBase64Value(code_point) != kNotBase64 || std::memchr(kOthers, code_point, sizeof kOthers) != nullptr;
  }

  void Add(uint32_t byte) { pending_[pending_count_++] = static_cast<uint8_t>(byte); }

  void AddToRun(uint32_t unit) {
    if (!in_run_) Add('+');
    in_run_ = true;
    bits_ = bits_ << 16 | unit;
    for (bit_count_ += 16; bit_count_ >= 6; bit_count_ -= 6) Add(BasBase64Digit(bits_ >> (bit_count_ - 6)));
  }

  void CloseRun() {
    if (bit_count_ != 0) Add(BasBase64Digit(bits_ << (6 - bit_count_)));
    if (in_run_) Add('-');
    bit_count_ = 0;
    in_run_ = false;
  }

  KivBasResult Flush(ByteOutput& output) {
    const uint32_t count = pending_count_;
    pending_count_ = 0;
    return output.Write(pending_, count);
  }

  uint32_t bits_ = 0;
  uint32_t bit_count_ = 0;
  bool in_run_ = false;
  uint8_t pending_[8];
  uint32_t pending_count_ = 0;
};

template <typename From, typename To>
KivBasResult Convert(KivBasByteView source, void* target, uint32_t target_size, uint32_t* out_size) {
  ByteOutput output(target, target_size);
  To writer;
  KivBasResult result = From::Read(source, [&](uint32_t code_point) { return writer.Write(code_point, output); });
  if constexpr (requires { writer.Finish(output); }) {
    if (Succeeded(result)) result = writer.Finish(output);
  }
  if (out_size != nullptr) *out_size = output.size();
  return result;
}

KivBasByteView BytesBetween(const void* first, const void* last) {
  const auto* bytes = static_cast<const uint8_t*>(first);
  return {bytes, static_cast<uint32_t>(static_cast<const uint8_t*>(last) - bytes)};
}

KivBasResult AddSize(BasConverter* convert, KivBasByteView source, uint32_t& size) {
  uint32_t needed;
  KIV_TRY(convert(source, nullptr, 0, &needed));
  if (needed > UINT32_MAX - size) return BAS_E_OUTOFMEMORY;
  size += needed;
  return BAS_OK;
}

KivBasResult WriteAt(BasConverter* convert, KivBasByteView source, uint8_t*& position, const uint8_t* end) {
  if (position == end) return source.Size() == 0 ? BAS_OK : BAS_E_BUFFER_TOO_SMALL;
  uint32_t written;
  const KivBasResult result = convert(source, position, end - position, &written);
  position += written;
  return result;
}

}  // namespace

KivBasResult BasConvertCopy(KivBasByteView source, void* target, uint32_t target_size, uint32_t* out_size) {
  ByteOutput output(target, target_size);
  const KivBasResult result = output.Write(source.Data(), source.Size());
  if (out_size != nullptr) *out_size = output.size();
  return result;
}

#define KIV_DEFINE_CONVERTER(Name, From, To)                                                         \
  KivBasResult Name(KivBasByteView source, void* target, uint32_t target_size, uint32_t* out_size) { \
    return Convert<From, To>(source, target, target_size, out_size);                                 \
  }

KIV_DEFINE_CONVERTER(BasLatin1ToUtf7, Latin1, Utf7)
KIV_DEFINE_CONVERTER(BasLatin1ToUtf8, Latin1, Utf8)
KIV_DEFINE_CONVERTER(BasLatin1ToUtf16, Latin1, Utf16)
KIV_DEFINE_CONVERTER(BasUtf7ToLatin1, Utf7, Latin1)
KIV_DEFINE_CONVERTER(BasUtf7ToUtf8, Utf7, Utf8)
KIV_DEFINE_CONVERTER(BasUtf7ToUtf16, Utf7, Utf16)
KIV_DEFINE_CONVERTER(BasUtf8ToLatin1, Utf8, Latin1)
KIV_DEFINE_CONVERTER(BasUtf8ToUtf7, Utf8, Utf7)
KIV_DEFINE_CONVERTER(BasUtf8ToUtf16, Utf8, Utf16)
KIV_DEFINE_CONVERTER(BasUtf16ToLatin1, Utf16, Latin1)
KIV_DEFINE_CONVERTER(BasUtf16ToUtf7, Utf16, Utf7)
KIV_DEFINE_CONVERTER(BasUtf16ToUtf8, Utf16, Utf8)

BasConverter* BasConvertTable(BasCharset source, BasCharset target) {
  static constexpr BasConverter* kMatrix[5][5] = {
      {},
      {nullptr, BasConvertCopy, BasLatin1ToUtf7, BasLatin1ToUtf8, BasLatin1ToUtf16},
      {nullptr, BasUtf7ToLatin1, BasConvertCopy, BasUtf7ToUtf8, BasUtf7ToUtf16},
      {nullptr, BasUtf8ToLatin1, BasUtf8ToUtf7, BasConvertCopy, BasUtf8ToUtf16},
      {nullptr, BasUtf16ToLatin1, BasUtf16ToUtf7, BasUtf16ToUtf8, BasConvertCopy},
  };
  if (source > BasCharset::kUtf16 || target > BasCharset::kUtf16) return nullptr;
  return kMatrix[static_cast<uint32_t>(source)][static_cast<uint32_t>(target)];
}

KivBasResult BasUtf16ToUtf8Size(const wchar_t* first, const wchar_t* last, uint32_t& size) {
  return AddSize(BasUtf16ToUtf8, BytesBetween(first, last), size);
}

KivBasResult BasUtf16ToUtf8(const wchar_t* first, const wchar_t* last, uint8_t*& position, const uint8_t* end) {
  return WriteAt(BasUtf16ToUtf8, BytesBetween(first, last), position, end);
}

KivBasResult BasUtf8ToUtf16Size(const uint8_t* first, const uint8_t* last, uint32_t& size) {
  return AddSize(BasUtf8ToUtf16, BytesBetween(first, last), size);
}

KivBasResult BasUtf8ToUtf16(const uint8_t* first, const uint8_t* last, uint8_t*& position, const uint8_t* end) {
  return WriteAt(BasUtf8ToUtf16, BytesBetween(first, last), position, end);
}
