#pragma once

#include "base/streams/exported_stream.h"

// A borrowed stream must outlive the reference. An owned one was made with `new` and is deleted by Dispose.
enum class KivBasStreamOwnership { kBorrowed, kOwned };

// Presents a framework stream as an exported one without random access: those operations give BAS_E_NOT_SUPPORTED.
// After an owned stream has been disposed of, only IsOpen and Dispose may be called.
class KivBasSequentialStreamRef : public KivBasExportedStream {
 public:
  explicit KivBasSequentialStreamRef(KivBasStream& stream,
                                     KivBasStreamOwnership ownership = KivBasStreamOwnership::kBorrowed)
      : stream_(&stream), ownership_(ownership) {}

  void Dispose() override;

  bool IsOpen() const override { return stream_ != nullptr && stream_->IsOpen(); }
  bool CanRead() const override { return stream_->CanRead(); }
  bool CanWrite() const override { return stream_->CanWrite(); }

  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr) override {
    return stream_->Read(buffer, size, done);
  }
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr) override {
    return stream_->Write(data, size, done);
  }

  bool CanSerialize(uint32_t context) const override { return stream_->CanSerialize(context); }
  KivBasResult Serialize(KivBasExportedStream& out, KivBasHandleTransfer& handles, uint32_t context) override;
  KivBasResult Deserialize(KivBasExportedStream& in, KivBasHandleTransfer& handles, uint32_t context) override;

  KivBasResult ReadAt(int64_t, void*, uint32_t, uint32_t*) override { return BAS_E_NOT_SUPPORTED; }
  KivBasResult WriteAt(int64_t, const void*, uint32_t, uint32_t*) override { return BAS_E_NOT_SUPPORTED; }
  KivBasResult GetPosition(uint64_t&) override { return BAS_E_NOT_SUPPORTED; }
  KivBasResult Seek(int64_t, KivBasSeekOrigin) override { return BAS_E_NOT_SUPPORTED; }
  KivBasResult GetSize(uint64_t&) override { return BAS_E_NOT_SUPPORTED; }
  KivBasResult SetSize(uint64_t) override { return BAS_E_NOT_SUPPORTED; }
  KivBasResult MapView(uint64_t, uint32_t, KivBasViewAccess, KivBasStreamInfoPtr&) override {
    return BAS_E_NOT_SUPPORTED;
  }

 private:
  KivBasStream* stream_;
  KivBasStreamOwnership ownership_;
};

// Presents a seekable framework stream as an exported one. The two share one position.
class KivBasStreamRef final : public KivBasSequentialStreamRef {
 public:
  explicit KivBasStreamRef(KivBasSeekableStream& stream,
                           KivBasStreamOwnership ownership = KivBasStreamOwnership::kBorrowed)
      : KivBasSequentialStreamRef(stream, ownership), seekable_(stream) {}

  KivBasResult ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done = nullptr) override {
    return seekable_.ReadAt(offset, buffer, size, done);
  }
  KivBasResult WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done = nullptr) override {
    return seekable_.WriteAt(offset, data, size, done);
  }

  KivBasResult GetPosition(uint64_t& position) override { return seekable_.GetPosition(position); }
  KivBasResult Seek(int64_t offset, KivBasSeekOrigin origin = KivBasSeekOrigin::kBegin) override {
    return seekable_.Seek(offset, origin);
  }
  KivBasResult GetSize(uint64_t& size) override { return seekable_.GetSize(size); }
  KivBasResult SetSize(uint64_t size) override { return seekable_.SetSize(size); }
  KivBasResult MapView(uint64_t offset, uint32_t size, KivBasViewAccess access, KivBasStreamInfoPtr& view) override;

 private:
  KivBasSeekableStream& seekable_;
};
