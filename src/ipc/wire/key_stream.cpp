#include "ipc/wire/key_stream.h"

#include <algorithm>
#include <cstring>

#include "base/xor_buffers.h"

void KivFmwXorKeystream(uint8_t* out, const uint8_t* in, uint32_t size, KivBasByteView key, uint64_t position) {
  if (size == 0) return;
  if (out != in) std::memcpy(out, in, size);
  if (key.IsEmpty()) return;
  for (auto index = static_cast<size_t>(position % key.Size()); size != 0; index = 0) {
    const KivBasByteView run = key.Mid(index, size);
    BasXorBuffers(out, run.Data(), run.Size());
    out += run.Size();
    size -= run.Size();
  }
}

KivBasResult KivFmwSessionKeys::SetReadKey(KivBasByteView key) {
  KIV_TRY(read_key.Assign(key));
  read_position = 0;
  return BAS_OK;
}

KivBasResult KivFmwSessionKeys::SetWriteKey(KivBasByteView key) {
  KIV_TRY(write_key.Assign(key));
  write_position = 0;
  return BAS_OK;
}

KivBasResult KivFmwSessionKeyStream::ReadThrough(KivBasStream& inner, void* buffer, uint32_t size, uint32_t* done) {
  inner_ = &inner;
  return Read(buffer, size, done);
}

KivBasResult KivFmwSessionKeyStream::WriteThrough(KivBasStream& inner, const void* data, uint32_t size,
                                                  uint32_t* done) {
  inner_ = &inner;
  return Write(data, size, done);
}

KivBasResult KivFmwSessionKeyStream::Read(void* buffer, uint32_t size, uint32_t* done,
                                          KivBasStreamOperation* operation) {
  if (operation) return BAS_E_STREAM_FLAGS;
  if (done) *done = 0;
  if (size == 0) return BAS_OK;
  if (!inner_) return BAS_E_NOT_INITIALIZED;

  const KivBasResult result = inner_->Read(buffer, size, done);
  KIV_TRY(result);
  const uint32_t count = done ? *done : size;
  auto* const bytes = static_cast<uint8_t*>(buffer);
  keys_.ApplyReadKey(keys_.read_position, bytes, bytes, count);
  keys_.read_position += count;
  return result;
}

KivBasResult KivFmwSessionKeyStream::Write(const void* data, uint32_t size, uint32_t* done,
                                           KivBasStreamOperation* operation) {
  if (operation) return BAS_E_STREAM_FLAGS;
  if (done) *done = 0;
  if (!inner_ && size != 0) return BAS_E_NOT_INITIALIZED;

  uint8_t block[4096];
  for (uint32_t total = 0; total < size;) {
    const uint32_t count = std::min<uint32_t>(size - total, sizeof(block));
    KivFmwXorKeystream(block, static_cast<const uint8_t*>(data) + total, count, keys_.write_key, keys_.write_position);
    KIV_TRY(inner_->Write(block, count));
    keys_.write_position += count;
    total += count;
    if (done) *done = total;
  }
  return BAS_OK;
}
