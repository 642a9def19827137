#include "ipc/wire/chunk_stream.h"

#include <algorithm>

void KivFmwCommChunkStream::Reset() {
  (void)wire_.SetSize(0);
  staged_.Clear();
  Rewind();
}

KivBasResult KivFmwCommChunkStream::Extend(uint32_t size, uint8_t*& room) {
  const uint32_t old_size = wire_.Size();
  KIV_TRY(wire_.SetSize(uint64_t{old_size} + size));
  room = wire_.Data() + old_size;
  return BAS_OK;
}

KivBasResult KivFmwCommChunkStream::Message(KivBasByteView& clear) {
  clear = wire_.Bytes();
  if (!keys_) return BAS_OK;

  const uint32_t staged_size = staged_.Size();
  KIV_TRY(staged_.Resize(clear.Size(), KivBasGrowth::kAmortised));
  const KivBasResult result = keys_->ReadThrough(wire_, staged_.Data() + staged_size, clear.Size() - staged_size);
  if (Failed(result)) staged_.Truncate(staged_size);
  clear = staged_;
  return result;
}

KivBasResult KivFmwCommChunkStream::Read(void* buffer, uint32_t size, uint32_t* done,
                                         KivBasStreamOperation* operation) {
  if (operation) return BAS_E_STREAM_FLAGS;
  KivBasByteView clear;
  KIV_TRY(Message(clear));
  const KivBasByteView part = clear.Mid(read_position_, size);
  if (part.Size() < size && (!done || part.IsEmpty())) return BAS_E_END_OF_DATA;
  std::ranges::copy(part, static_cast<uint8_t*>(buffer));
  read_position_ += part.Size();
  if (done) *done = part.Size();
  return part.Size() < size ? BAS_S_PARTIAL_DATA : BAS_OK;
}

KivBasResult KivFmwCommChunkStream::Write(const void* data, uint32_t size, uint32_t* done,
                                          KivBasStreamOperation* operation) {
  if (operation) return BAS_E_STREAM_FLAGS;
  return keys_ ? keys_->WriteThrough(wire_, data, size, done) : wire_.Write(data, size, done);
}
