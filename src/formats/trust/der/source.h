#pragma once

#include "base/streams/memory_stream.h"
#include "formats/trust/der/header.h"
#include "formats/trust/mapped_view.h"

// The bytes under a tree of DER nodes, and the one window through which all of them read: somebody else's stream, or a
// copy of one element. The topmost node that reads it owns it.
class KivFmwAsn1Source {
 public:
  static constexpr uint32_t kWindowSize = 0x10000;

  // A copy, empty until CopyFrom.
  KivFmwAsn1Source() : view_(copy_) {}
  explicit KivFmwAsn1Source(KivBasSeekableStream& stream) : view_(stream) {}

  KivBasResult CopyFrom(KivFmwAsn1Source& other, uint64_t offset, uint32_t length);
  bool IsCopy() const { return view_.source() == &copy_; }
  KivBasByteView copy() const { return copy_.Bytes(); }

  // BAS_E_INVALID_DATA unless the source holds that much, and it is less than 4 GiB.
  KivBasResult CheckFits(uint64_t offset, uint64_t length) const;
  KivBasResult DecodeHeaderAt(uint64_t offset, KivFmwAsn1Header& header);

  // The window then starts at the offset, with at least one byte or at least `length`.
  KivBasResult MapAt(uint64_t offset);
  KivBasResult MapRange(uint64_t offset, uint32_t length);
  // FMW_W_MALFORMED_SIGNATURE when the window would be no longer than it is.
  KivBasResult GrowView(uint32_t needed);
  KivBasResult DoubleView();
  KivBasByteView window() const { return view_.bytes(); }

 private:
  KivBasMemoryStream copy_;
  KivFmwMappedView view_;
};
