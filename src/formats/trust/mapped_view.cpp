#include "formats/trust/mapped_view.h"

#include <algorithm>

#include "base/streams/memory_stream.h"

void KivFmwMappedView::Attach(KivBasSeekableStream& source) {
  Reset();
  source_ = &source;
}

void KivFmwMappedView::Reset() {
  buffer_ = {};
  window_ = {};
  window_offset_ = offset_ = 0;
  at_end_ = false;
}

KivBasResult KivFmwMappedView::Map(uint64_t offset, uint32_t size, KivFmwMapMode mode) {
  if (!source_) return BAS_E_INVALIDARG;
  size = size == 0 ? kSmallestWindow : std::min(size, kLargestWindow);
  if (Holds(offset, size)) {
    offset_ = offset;
    return BAS_OK;
  }

  KivBasResult result = MoveWindow(offset, size);
  while (mode == KivFmwMapMode::kShrinkOnFailure && Failed(result) && result != BAS_E_END_OF_DATA &&
         size > kSmallestWindow) {
    size = std::max(size / 2, kSmallestWindow);
    result = MoveWindow(offset, size);
  }
  return result;
}

KivBasResult KivFmwMappedView::MapExactly(uint64_t offset, uint32_t size, KivBasByteView& bytes) {
  if (size != 0) KIV_TRY(Map(offset, size));
  if (available() < size) return BAS_E_END_OF_DATA;
  bytes = this->bytes().Left(size);
  return BAS_OK;
}

bool KivFmwMappedView::Holds(uint64_t offset, uint32_t size) const {
  if (offset < window_offset_ || offset - window_offset_ >= window_.Size()) return false;
  return at_end_ || size <= window_.Size() - (offset - window_offset_);
}

KivBasResult KivFmwMappedView::MoveWindow(uint64_t offset, uint32_t size) {
  uint64_t stream_size = 0;
  KIV_TRY(source_->GetSize(stream_size));
  if (offset >= stream_size) return BAS_E_END_OF_DATA;
  size = static_cast<uint32_t>(std::min<uint64_t>(size, stream_size - offset));

  if (const auto* const memory = dynamic_cast<const KivBasMemoryStream*>(source_)) {
    window_ = memory->Bytes().Mid(static_cast<size_t>(offset), size);
  } else {
    KIV_TRY(ReadWindow(offset, size));
  }
  window_offset_ = offset_ = offset;
  at_end_ = offset + size == stream_size;
  return BAS_OK;
}

KivBasResult KivFmwMappedView::ReadWindow(uint64_t offset, uint32_t size) {
  KIV_TRY(buffer_.Reserve(size));
  if (Failed(source_->ReadAt(static_cast<int64_t>(offset), buffer_.Data(), size))) {
    Reset();
    return BAS_E_READ_FAULT;
  }
  window_ = {buffer_.Data(), size};
  return BAS_OK;
}
