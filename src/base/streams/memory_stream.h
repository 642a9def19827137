#pragma once

#include "base/containers/buffer.h"
#include "base/containers/byte_view.h"
#include "base/streams/seekable_stream.h"

// A seekable stream of less than 4 GiB in memory. It starts empty and grows storage of its own, unless it is attached
// to a caller's, which must then outlive the attachment. Bytes added by growing are zero.
class KivBasMemoryStream : public KivBasSeekableStream {
 public:
  enum BufferOption : uint32_t { kOwnsBuffer = 4, kReservesBuffer = 8 };

  KivBasMemoryStream() = default;
  explicit KivBasMemoryStream(KivBasByteView read_only_bytes) { AttachReadOnly(read_only_bytes); }
  ~KivBasMemoryStream() override { Reset(); }

  // Each resets the stream first. A fixed block holds `size` bytes already and gives BAS_E_STREAM_FULL at its capacity.
  void AttachReadOnly(KivBasByteView bytes);
  void AttachFixed(void* block, uint32_t capacity, uint32_t size = 0);
  void AttachBuffer(KivBasBuffer& buffer, uint32_t options = 0);

  // Lets go of the storage: the stream is as new, except that it stays serialisable if it was.
  void Reset();
  void Swap(KivBasMemoryStream& other);

  // Valid until the size changes.
  uint8_t* Data() { return storage_.data; }
  const uint8_t* Data() const { return storage_.data; }
  uint32_t Size() const { return storage_.size; }
  KivBasByteView Bytes() const { return {storage_.data, storage_.size}; }

  bool IsOpen() const override { return true; }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return storage_.mode != Mode::kReadOnly; }

  KivBasResult ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done = nullptr,
                      KivBasStreamOperation* operation = nullptr) override;
  KivBasResult WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done = nullptr,
                       KivBasStreamOperation* operation = nullptr) override;
  KivBasResult GetSize(uint64_t& size) override;
  // Brings a position beyond the new end back to it.
  KivBasResult SetSize(uint64_t size) override;
  KivBasResult MapView(uint64_t offset, uint32_t size, KivBasViewAccess access, KivBasStreamViewHolder& view) override;

  void SetSerializable(bool serializable) { serializable_ = serializable; }
  bool CanSerialize(uint32_t context) const override;
  KivBasResult Serialize(KivBasStream& out, KivBasHandleTransfer& handles, uint32_t context) override;
  KivBasResult Deserialize(KivBasStream& in, KivBasHandleTransfer& handles, uint32_t context) override;

 private:
  enum class Mode { kOwned, kBuffer, kFixed, kReadOnly };

  struct Storage {
    Mode mode = Mode::kOwned;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    KivBasByteVector owned;
    KivBasBuffer* buffer = nullptr;
    uint32_t buffer_options = 0;
    uint32_t fixed_capacity = 0;
  };

  KivBasResult Resize(uint32_t size);
  void ZeroUpTo(uint32_t from, uint32_t end);

  Storage storage_;
  bool serializable_ = false;
};
