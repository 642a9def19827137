#include "ui/resources/zip_buffered_file.h"

#include <algorithm>
#include <cstring>

namespace {

// minizip reads an entry's data in pieces of 16 KiB, and each record of the central directory field by field.
constexpr uint32_t kBufferSize = 65'536;

}  // namespace

KivBasResult KivUiZipBufferedFile::Open(KivBasSeekableStream& stream) {
  KIV_TRY(buffer_.Resize(kBufferSize));
  stream_ = &stream;
  position_ = 0;
  buffer_start_ = buffered_ = 0;
  return BAS_OK;
}

KivBasResult KivUiZipBufferedFile::ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done,
                                          KivBasStreamOperation* operation) {
  if (done) *done = 0;
  if (operation) return BAS_E_NOT_SUPPORTED;
  if (!stream_) return BAS_E_NOT_INITIALIZED;
  if (offset < 0) return BAS_E_INVALIDARG;

  auto* out = static_cast<uint8_t*>(buffer);
  auto at = static_cast<uint64_t>(offset);
  uint32_t count = 0;
  while (count < size) {
    if (at >= buffer_start_ && at - buffer_start_ < buffered_) {
      const auto from = static_cast<uint32_t>(at - buffer_start_);
      const uint32_t piece = std::min(size - count, buffered_ - from);
      memcpy(out + count, buffer_.Data() + from, piece);
      count += piece;
      at += piece;
      continue;
    }
    buffered_ = 0;  // The read may change the buffer even where it fails.
    uint32_t read = 0;
    const KivBasResult result = stream_->ReadAt(static_cast<int64_t>(at), buffer_.Data(), buffer_.Size(), &read);
    if (Failed(result) && result != BAS_E_END_OF_DATA) return result;
    if (read == 0) break;
    buffer_start_ = at;
    buffered_ = read;
  }

  if (done) *done = count;
  if (count == size) return BAS_OK;
  return done && count != 0 ? BAS_S_PARTIAL_DATA : BAS_E_END_OF_DATA;
}
