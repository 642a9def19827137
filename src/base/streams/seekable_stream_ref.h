#pragma once

#include "base/streams/seekable_stream.h"

// A second position over a seekable stream, so that several readers can share it without moving one another's place.
// The inner stream must outlive the reference.
class KivBasSeekableStreamRef final : public KivBasSeekableStream {
 public:
  explicit KivBasSeekableStreamRef(KivBasSeekableStream& inner) : inner_(inner) {}

  bool IsOpen() const override { return inner_.IsOpen(); }
  bool IsAsync() const override { return inner_.IsAsync(); }
  bool CanRead() const override { return inner_.CanRead(); }
  bool CanWrite() const override { return inner_.CanWrite(); }

  KivBasResult ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done = nullptr,
                      KivBasStreamOperation* operation = nullptr) override {
    return inner_.ReadAt(offset, buffer, size, done, operation);
  }
  KivBasResult WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done = nullptr,
                       KivBasStreamOperation* operation = nullptr) override {
    return inner_.WriteAt(offset, data, size, done, operation);
  }

  KivBasResult GetSize(uint64_t& size) override { return inner_.GetSize(size); }
  KivBasResult SetSize(uint64_t size) override { return inner_.SetSize(size); }
  KivBasResult MapView(uint64_t offset, uint32_t size, KivBasViewAccess access, KivBasStreamViewHolder& view) override {
    return inner_.MapView(offset, size, access, view);
  }

  bool CanSerialize(uint32_t context) const override { return inner_.CanSerialize(context); }
  KivBasResult Serialize(KivBasStream& out, KivBasHandleTransfer& handles, uint32_t context) override {
    return inner_.Serialize(out, handles, context);
  }
  KivBasResult Deserialize(KivBasStream& in, KivBasHandleTransfer& handles, uint32_t context) override {
    return inner_.Deserialize(in, handles, context);
  }

 private:
  KivBasSeekableStream& inner_;
};
