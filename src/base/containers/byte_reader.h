#pragma once

#include "base/containers/byte_view.h"
#include "base/text/string.h"

// The one way to read bytes that nobody vouches for. Offsets and counts are 64 bits wide, so a sum or product of 32-bit
// fields cannot wrap on its way here. A read that would pass the end answers `failure` and changes nothing. The bytes
// need no alignment and must outlive the reader.
class KivBasByteReader {
 public:
  explicit KivBasByteReader(KivBasByteView bytes, KivBasResult failure = BAS_E_INVALID_DATA)
      : bytes_(bytes), failure_(failure) {}

  size_t Size() const { return bytes_.Size(); }
  size_t Position() const { return position_; }
  size_t Remaining() const { return Size() - position_; }
  bool AtEnd() const { return Remaining() == 0; }
  KivBasByteView Rest() const { return bytes_.Mid(position_); }
  bool Holds(uint64_t offset, uint64_t count) const { return offset <= Size() && count <= Size() - offset; }

  KivBasResult Seek(uint64_t offset);
  KivBasResult Skip(uint64_t count);
  KivBasResult ReadBytes(uint64_t count, KivBasByteView& bytes);
  // `length` characters of UTF-16LE.
  KivBasResult ReadWideText(uint64_t length, KivBasString& text);

  // Little-endian numbers or plain records, one after the other.
  template <typename... Values>
  KivBasResult Read(Values&... values) {
    if (!Holds(position_, (sizeof(Values) + ...))) return failure_;
    ((Load(position_, values), position_ += sizeof(Values)), ...);
    return BAS_OK;
  }

  // These two leave the position alone.
  KivBasResult Slice(uint64_t offset, uint64_t count, KivBasByteView& bytes) const;
  template <typename Value>
  KivBasResult ReadAt(uint64_t offset, Value& value) const {
    if (!Holds(offset, sizeof(Value))) return failure_;
    Load(static_cast<size_t>(offset), value);
    return BAS_OK;
  }

 private:
  template <typename Value>
  void Load(size_t offset, Value& value) const {
    static_assert(std::is_trivially_copyable_v<Value> && !std::is_pointer_v<Value>);
    static_assert(!std::is_same_v<Value, bool>, "not every byte is a bool");
    __builtin_memcpy(static_cast<void*>(&value), bytes_.Data() + offset, sizeof(Value));
  }

  KivBasByteView bytes_;
  KivBasResult failure_;
  size_t position_ = 0;
};
