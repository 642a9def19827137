#include "base/streams/seekable_stream.h"

KivBasResult KivBasSeekableStream::Read(void* buffer, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) {
  const KivBasResult result = ReadAt(position_, buffer, size, done, operation);
  if (Succeeded(result)) position_ += done ? *done : size;
  return result;
}

KivBasResult KivBasSeekableStream::Write(const void* data, uint32_t size, uint32_t* done,
                                         KivBasStreamOperation* operation) {
  const KivBasResult result = WriteAt(position_, data, size, done, operation);
  if (Succeeded(result)) position_ += done ? *done : size;
  return result;
}

KivBasResult KivBasSeekableStream::GetPosition(uint64_t& position) {
  position = position_;
  return BAS_OK;
}

KivBasResult KivBasSeekableStream::Seek(int64_t offset, KivBasSeekOrigin origin) {
  uint64_t from = 0;
  if (origin == KivBasSeekOrigin::kCurrent) {
    from = position_;
  } else if (origin == KivBasSeekOrigin::kEnd) {
    KIV_TRY(GetSize(from));
  } else if (origin != KivBasSeekOrigin::kBegin) {
    return BAS_E_INVALIDARG;
  }

  int64_t position = 0;
  if (__builtin_add_overflow(from, offset, &position) || position < 0) return BAS_E_NEGATIVE_SEEK;
  position_ = position;
  return BAS_OK;
}

KivBasResult BasStreamRemapView(KivBasSeekableStream& stream, uint64_t offset, uint32_t size, KivBasViewAccess access,
                                KivBasStreamViewHolder& view) {
  KIV_TRY(view.Reset());
  KIV_TRY(stream.MapView(offset, size, access, view));
  if (view->size() == 0) {
    (void)view.Reset();
    return BAS_E_END_OF_DATA;
  }
  return view->size() < size ? BAS_S_PARTIAL_DATA : BAS_OK;
}
