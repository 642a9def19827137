#include "net/machineid/cipher_stream.h"

#include <algorithm>

KivBasResult KivFmwCipherStream::Read(void* buffer, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) {
  if (done) *done = 0;
  if (operation) return BAS_E_STREAM_FLAGS;
  if (mode_ != Mode::kRead) return BAS_E_INVALID_OPERATION;
  if (size == 0) return BAS_OK;
  while (!final_done_ && output_.Size() < (done ? 1 : size)) KIV_TRY(ReadMore(size));

  const uint32_t count = std::min(size, output_.Size());
  if (count == 0) return BAS_E_END_OF_DATA;
  KivBasMoveBytes(buffer, output_.Data(), count);
  output_.EraseRange(0, count);
  if (done) *done = count;
  if (count == size || !final_done_) return BAS_OK;
  return done ? BAS_S_PARTIAL_DATA : BAS_E_END_OF_DATA;
}

KivBasResult KivFmwCipherStream::ReadMore(uint32_t size) {
  uint8_t bytes[512];
  uint32_t count = 0;
  const KivBasResult result = inner_.Read(bytes, std::min<uint32_t>(size, sizeof bytes), &count);
  if (result == BAS_E_END_OF_DATA || (Succeeded(result) && count == 0)) return TransformRest();
  KIV_TRY(result);
  KIV_TRY(input_.Append(bytes, count));
  return TransformWholeBlocks();
}

KivBasResult KivFmwCipherStream::Write(const void* data, uint32_t size, uint32_t* done,
                                       KivBasStreamOperation* operation) {
  if (done) *done = 0;
  if (operation) return BAS_E_STREAM_FLAGS;
  if (mode_ != Mode::kWrite || final_done_) return BAS_E_INVALID_OPERATION;
  KIV_TRY(input_.Append(KivBasByteView(data, size)));
  KIV_TRY(TransformWholeBlocks());
  KIV_TRY(WriteOutput());
  if (done) *done = size;
  return BAS_OK;
}

KivBasResult KivFmwCipherStream::Finish() {
  if (mode_ != Mode::kWrite) return BAS_E_INVALID_OPERATION;
  if (!final_done_) KIV_TRY(TransformRest());
  return WriteOutput();
}

KivBasResult KivFmwCipherStream::WriteOutput() {
  if (!output_.IsEmpty()) KIV_TRY(inner_.Write(output_.Data(), output_.Size()));
  output_.Clear();
  return BAS_OK;
}

KivBasResult KivFmwCipherStream::TransformWholeBlocks() {
  const size_t block_size = cipher_.BlockSize();
  KivBasByteVector transformed;
  while (input_.Size() >= block_size) {
    const size_t count = cipher_.CanTransformManyBlocks() ? input_.Size() / block_size * block_size : block_size;
    KIV_TRY(cipher_.Transform(KivBasByteView(input_).Left(count), transformed));
    KIV_TRY(output_.Append(transformed));
    input_.EraseRange(0, count);
  }
  return BAS_OK;
}

KivBasResult KivFmwCipherStream::TransformRest() {
  KivBasByteVector transformed;
  KIV_TRY(cipher_.TransformFinal(input_, transformed));
  KIV_TRY(output_.Append(transformed));
  input_.Clear();
  final_done_ = true;
  return BAS_OK;
}
