#include "formats/trust/der/source.h"

#include "formats/trust/results.h"

KivBasResult KivFmwAsn1Source::CopyFrom(KivFmwAsn1Source& other, uint64_t offset, uint32_t length) {
  KIV_TRY(copy_.SetSize(length));
  for (uint32_t done = 0; done < length;) {
    KIV_TRY(other.MapAt(offset + done));
    const KivBasByteView piece = other.window().Left(length - done);
    KIV_TRY(copy_.WriteAt(done, piece.Data(), piece.Size()));
    done += piece.Size();
  }
  return BAS_OK;
}

KivBasResult KivFmwAsn1Source::CheckFits(uint64_t offset, uint64_t length) const {
  uint64_t size = 0;
  KIV_TRY(view_.source()->GetSize(size));
  return offset <= size && length <= UINT32_MAX && length <= size - offset ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwAsn1Source::DecodeHeaderAt(uint64_t offset, KivFmwAsn1Header& header) {
  KIV_TRY(MapAt(offset));
  for (;;) {
    uint32_t needed = 0;
    const KivBasResult result = KivFmwAsn1DecodeHeader(window(), header, needed);
    if (result != BAS_E_BUFFER_TOO_SMALL) return result;
    KIV_TRY(GrowView(needed));
  }
}

KivBasResult KivFmwAsn1Source::MapAt(uint64_t offset) {
  // Keeping the window's end where it is lets a move inside the window go without a read.
  const uint64_t end = view_.offset() + view_.available();
  const bool is_near = offset < end && end - offset <= kWindowSize;
  return view_.Map(offset, is_near ? static_cast<uint32_t>(end - offset) : kWindowSize);
}

KivBasResult KivFmwAsn1Source::MapRange(uint64_t offset, uint32_t length) {
  KIV_TRY(view_.Map(offset, length));
  return view_.available() >= length ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwAsn1Source::GrowView(uint32_t needed) {
  if (view_.available() >= needed) return FMW_W_MALFORMED_SIGNATURE;
  KIV_TRY(view_.Map(view_.offset(), needed));
  return view_.available() >= needed ? BAS_OK : BAS_E_END_OF_DATA;
}

KivBasResult KivFmwAsn1Source::DoubleView() {
  const uint32_t before = view_.available();
  if (before == 0) return FMW_W_MALFORMED_SIGNATURE;
  KIV_TRY(view_.Map(view_.offset(), 2 * before));
  return view_.available() > before ? BAS_OK : FMW_W_MALFORMED_SIGNATURE;
}
