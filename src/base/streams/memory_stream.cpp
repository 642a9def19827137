/*
 * Gives stream access to a block of memory that may be read-only, of fixed capacity, part of a
 * growable buffer or owned by the stream. Each attachment first drops the one before and then
 * records the block's address and size, from which reads and views work directly. Writes past the
 * end and size changes go through one resize step that knows the rules of each mode, and bytes
 * gained without being written are zeroed.
 */
#include "base/streams/memory_stream.h"

#include <algorithm>

#include "base/streams/stream_values.h"

namespace {

constexpr uint32_t kMaxSize = UINT32_MAX;

class MemoryView final : public KivBasStreamView {
 public:
  using KivBasStreamView::KivBasStreamView;

  KivBasResult Unmap() override { return BAS_OK; }
};

}  // namespace

void KivBasMemoryStream::AttachReadOnly(KivBasByteView bytes) {
  Reset();
  // The const is cast away because all modes share one pointer; WriteAt asks CanWrite before it
  // stores through it. Only the address is kept, so the caller's bytes must outlive the
  // attachment.
  storage_ = {.mode = Mode::kReadOnly, .data = const_cast<uint8_t*>(bytes.Data()), .size = bytes.Size()};
}

void KivBasMemoryStream::AttachFixed(void* block, uint32_t capacity, uint32_t size) {
  Reset();
  storage_ = {.mode = Mode::kFixed,
              .data = static_cast<uint8_t*>(block),
              .size = std::min(size, capacity),
              .fixed_capacity = capacity};
}

void KivBasMemoryStream::AttachBuffer(KivBasBuffer& buffer, uint32_t options) {
  Reset();
  // Address and size are copied here and renewed only by Resize, so the buffer must not be resized
  // behind the stream's back.
  storage_ = {.mode = Mode::kBuffer,
              .data = buffer.Data(),
              .size = buffer.Size(),
              .buffer = &buffer,
              .buffer_options = options};
}

void KivBasMemoryStream::Reset() {
  // The buffer must be released before storage_ is cleared, since the pointer and the option that
  // says it is owned are both in there.
  if (storage_.buffer_options & kOwnsBuffer) storage_.buffer->Release();
  storage_ = {};
  position_ = 0;
}

void KivBasMemoryStream::Swap(KivBasMemoryStream& other) {
  std::swap(storage_, other.storage_);
  std::swap(serializable_, other.serializable_);
  std::swap(position_, other.position_);
}

KivBasResult KivBasMemoryStream::ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done,
                                        KivBasStreamOperation* /*operation*/) {
  if (done) *done = 0;
  if (offset < 0) return BAS_E_INVALIDARG;
  if (offset > storage_.size) return BAS_E_END_OF_DATA;

  const uint32_t count = std::min(size, static_cast<uint32_t>(storage_.size - offset));
  // With 10 bytes held, a read of 5 at offset 8 finds 2. With `done` it copies them and gives
  // BAS_S_PARTIAL_DATA; without it nothing is copied and the read fails.
  if (count < size && (count == 0 || !done)) return BAS_E_END_OF_DATA;
  KivBasCopyElements(static_cast<uint8_t*>(buffer), storage_.data + offset, count);
  if (done) *done = count;
  return count < size ? BAS_S_PARTIAL_DATA : BAS_OK;
}

KivBasResult KivBasMemoryStream::WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done,
                                         KivBasStreamOperation* /*operation*/) {
  if (done) *done = 0;
  if (!CanWrite()) return BAS_E_ACCESS_DENIED;
  // Subtracting on the right keeps start + size from wrapping below: for a size of 16 the last
  // offset allowed is UINT32_MAX - 16.
  if (offset < 0 || offset > kMaxSize - size) return BAS_E_END_OF_DATA;

  const auto start = static_cast<uint32_t>(offset);
  if (const uint32_t old_size = storage_.size; start + size > old_size) {
    KIV_TRY(Resize(start + size));
    // Writing 4 bytes at offset 20 of a 10-byte stream makes it 24 long and clears bytes 10 to 19.
    // A write that starts within the old size leaves no gap.
    ZeroUpTo(old_size, start);
  }
  KivBasCopyElements(storage_.data + start, static_cast<const uint8_t*>(data), size);
  if (done) *done = size;
  return BAS_OK;
}

KivBasResult KivBasMemoryStream::GetSize(uint64_t& size) {
  size = storage_.size;
  return BAS_OK;
}

KivBasResult KivBasMemoryStream::SetSize(uint64_t size) {
  if (size > kMaxSize) return BAS_E_STREAM_TOO_LARGE;
  const uint32_t old_size = storage_.size;
  KIV_TRY(Resize(static_cast<uint32_t>(size)));
  // A shrunk block may keep its old bytes beyond the end, so growth clears them. When shrinking,
  // old_size is the larger and nothing is cleared.
  ZeroUpTo(old_size, storage_.size);
  position_ = std::min<int64_t>(position_, storage_.size);
  return BAS_OK;
}

KivBasResult KivBasMemoryStream::MapView(uint64_t offset, uint32_t size, KivBasViewAccess access,
                                         KivBasStreamViewHolder& view) {
  if (!CanWrite() && access != KivBasViewAccess::kReadOnly) return BAS_E_ACCESS_DENIED;
  if (offset >= storage_.size) return BAS_E_END_OF_DATA;
  const KivBasMapping whole{.base = storage_.data, .start = 0, .length = storage_.size, .reaches_end = true};
  // The view points straight into the stream's memory, so it must not be used after a resize has
  // moved the block or Reset has given it up.
  return view.Attach(new (std::nothrow) MemoryView(whole, offset, size, access));
}

bool KivBasMemoryStream::CanSerialize(uint32_t context) const {
  return serializable_ && context >= static_cast<uint32_t>(KivBasStreamType::kMemory);
}

KivBasResult KivBasMemoryStream::Serialize(KivBasStream& out, KivBasHandleTransfer& /*handles*/, uint32_t /*context*/) {
  KIV_TRY(KivBasStreamWriteValue(out, KivBasStreamType::kMemory));
  return KivBasStreamWriteBlob(out, Bytes());
}

KivBasResult KivBasMemoryStream::Deserialize(KivBasStream& in, KivBasHandleTransfer& /*handles*/,
                                             uint32_t /*context*/) {
  KivBasByteVector bytes;
  // Reading into a local vector keeps the present content if the read fails. The type value that
  // Serialize writes first must already have been taken from `in`.
  KIV_TRY(KivBasStreamReadBlob(in, bytes));
  Reset();
  storage_ = {.data = bytes.Data(), .size = bytes.Size()};
  storage_.owned = std::move(bytes);
  serializable_ = true;
  return BAS_OK;
}

KivBasResult KivBasMemoryStream::Resize(uint32_t size) {
  switch (storage_.mode) {
    case Mode::kOwned:
      KIV_TRY(storage_.owned.Resize(size, KivBasGrowth::kAmortised));
      // Growth may move the block, so the address is fetched again. The size is set only once
      // every step has succeeded.
      storage_.data = storage_.owned.Data();
      break;
    case Mode::kBuffer:
      if (storage_.buffer_options & kReservesBuffer) KIV_TRY(storage_.buffer->Reserve(size));
      KIV_TRY(storage_.buffer->Resize(size));
      storage_.data = storage_.buffer->Data();
      break;
    case Mode::kFixed:
      if (size > storage_.fixed_capacity) return BAS_E_STREAM_FULL;
      break;
    case Mode::kReadOnly:
      return BAS_E_ACCESS_DENIED;
  }
  storage_.size = size;
  return BAS_OK;
}

void KivBasMemoryStream::ZeroUpTo(uint32_t from, uint32_t end) {
  // The test matters because std::fill needs an ordered range, and callers pass `from` above `end`
  // when there is no gap.
  if (from < end) std::fill(storage_.data + from, storage_.data + end, 0);
}
