#pragma once

#include "formats/trust/digest.h"
#include "formats/trust/mapped_view.h"

// Feeds a file to a digest, window by window, leaving out some ranges. The view must outlive the object, which serves
// one thread at a time.
class KivFmwRangedDigest {
 public:
  static constexpr uint32_t kLargestWindow = 10 << 20;
  // Small enough that the bytes are still in the processor's cache when they are hashed.
  static constexpr uint32_t kFastWindow = 256 << 10;

  // A window size of 0, or one above kLargestWindow, is kLargestWindow.
  KivFmwRangedDigest(KivFmwMappedView& view, uint64_t window_size);

  KivBasResult Exclude(uint64_t offset, uint64_t size);
  // Feeds what is left of the first `end` bytes. BAS_E_END_OF_DATA when the file is shorter, or a range goes beyond.
  KivBasResult Run(uint64_t end, KivFmwDigest& digest, uint64_t* hashed_count = nullptr);

 private:
  struct Range {
    uint64_t start;
    uint64_t end;
  };

  KivBasResult Feed(Range range, KivFmwDigest& digest, uint64_t* hashed_count);

  KivFmwMappedView& view_;
  uint32_t window_size_;
  KivBasVector<Range> excluded_;
};
