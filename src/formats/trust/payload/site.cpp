/*
 * Reads bytes near a suspected signature, first from the scanner's window and otherwise through
 * the spare view, so that a test that looks far away leaves the window in place.
 */
#include "formats/trust/payload/site.h"

#include <algorithm>

#include "base/containers/byte_reader.h"

uint64_t KivFmwPayloadSite::FileSize() const {
  uint64_t size = 0;
  return Succeeded(spare_.source()->GetSize(size)) ? size : 0;
}

KivBasByteView KivFmwPayloadSite::Bytes(int64_t offset, uint32_t count) const {
  constexpr uint32_t kSpareWindow = 0x1000;
  // A place before the start of the file gives nothing: position 8 with offset -12 would be -4.
  if (static_cast<int64_t>(position_) + offset < 0) return {};
  const uint64_t start = position_ + offset;

  KivBasByteView bytes;
  if (start >= window_.offset() &&
      Succeeded(KivBasByteReader(window_.bytes()).Slice(start - window_.offset(), count, bytes)))
    return bytes;
  if (Failed(spare_.Map(start, std::max(count, kSpareWindow))) || spare_.available() < count) return {};
  return spare_.bytes().Left(count);
}

bool KivFmwPayloadSite::HasAny(int64_t offset, std::initializer_list<std::string_view> choices) const {
  return std::any_of(choices.begin(), choices.end(), [&](std::string_view bytes) { return Has(offset, bytes); });
}
