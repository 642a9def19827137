/*
 * Hashes a file from front to back around the ranges that Exclude has collected in any order. Run
 * sorts them and passes each stretch between them to Feed, which maps it in windows.
 */
#include "formats/trust/ranged_digest.h"

#include <algorithm>

KivFmwRangedDigest::KivFmwRangedDigest(KivFmwMappedView& view, uint64_t window_size)
    : view_(view),
      window_size_(window_size == 0 || window_size > kLargestWindow ? kLargestWindow
                                                                    : static_cast<uint32_t>(window_size)) {}

KivBasResult KivFmwRangedDigest::Exclude(uint64_t offset, uint64_t size) {
  // Keeps the end of a range from wrapping to a place before its start.
  if (size > UINT64_MAX - offset) return BAS_E_END_OF_DATA;
  return size == 0 ? BAS_OK : excluded_.PushBack(Range{offset, offset + size});
}

KivBasResult KivFmwRangedDigest::Run(uint64_t end, KivFmwDigest& digest, uint64_t* hashed_count) {
  std::ranges::sort(excluded_, {}, &Range::start);
  uint64_t position = 0;
  for (const Range& gap : excluded_) {
    if (gap.end > end) return BAS_E_END_OF_DATA;
    KIV_TRY(Feed({position, gap.start}, digest, hashed_count));
    // Ranges may overlap: after 10 to 50, a range of 20 to 30 leaves the position at 50, and Feed
    // does nothing for a stretch that ends before it starts.
    position = std::max(position, gap.end);
  }
  return Feed({position, end}, digest, hashed_count);
}

KivBasResult KivFmwRangedDigest::Feed(Range range, KivFmwDigest& digest, uint64_t* hashed_count) {
  KivBasByteView bytes;
  for (uint64_t position = range.start; position < range.end; position += bytes.Size()) {
    const auto size = static_cast<uint32_t>(std::min<uint64_t>(window_size_, range.end - position));
    KIV_TRY(view_.MapExactly(position, size, bytes));
    KIV_TRY(digest.Update(bytes));
    if (hashed_count) *hashed_count += size;
  }
  return BAS_OK;
}
