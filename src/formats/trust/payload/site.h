#pragma once

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "formats/trust/mapped_view.h"

// A place in a file at which a format is suspected. Offsets count from there and may lead anywhere in the file; what
// cannot be read matches nothing. It borrows the scanner's views for the length of one test.
class KivFmwPayloadSite {
 public:
  KivFmwPayloadSite(const KivFmwMappedView& window, KivFmwMappedView& spare, uint64_t region_start, uint64_t position)
      : window_(window), spare_(spare), region_start_(region_start), position_(position) {}

  uint64_t position() const { return position_; }
  bool IsAtRegionOffset(uint64_t offset) const { return position_ - region_start_ == offset; }
  uint64_t FileSize() const;

  // Exactly `count` bytes, valid until the next read, or none.
  KivBasByteView Bytes(int64_t offset, uint32_t count) const;
  bool IsReadable(int64_t offset, uint32_t count) const { return !Bytes(offset, count).IsEmpty(); }
  bool Has(int64_t offset, std::string_view bytes) const { return Bytes(offset, bytes.size()) == bytes; }
  bool HasAny(int64_t offset, std::initializer_list<std::string_view> choices) const;

  // A little-endian number or a plain record.
  template <typename Value>
  std::optional<Value> Read(int64_t offset) const {
    const KivBasByteView bytes = Bytes(offset, sizeof(Value));
    if (bytes.IsEmpty()) return std::nullopt;
    Value value;
    std::memcpy(&value, bytes.Data(), sizeof(Value));
    return value;
  }
  template <typename Value>
  bool IsBetween(int64_t offset, Value least, Value most) const {
    const std::optional<Value> value = Read<Value>(offset);
    return value && *value >= least && *value <= most;
  }

 private:
  const KivFmwMappedView& window_;
  KivFmwMappedView& spare_;
  uint64_t region_start_;
  uint64_t position_;
};
