/*
 * Forwards the framework's stream calls to an exported stream, so that code written for the one
 * can work on the other. The adapter holds nothing but a reference: position, size and open state
 * are asked of the exported stream each time. Mapping and serializing also have to convert the
 * view or stream they are given, and are defined out of line.
 */
#pragma once

#include "base/streams/exported_stream.h"

// Presents an exported stream, which must outlive it, as a framework one. The two share one position. An asynchronous
// call gives BAS_E_STREAM_FLAGS.
class KivBasExportedStreamAdapter final : public KivBasSeekableStream {
 public:
  // Construction neither opens nor checks anything. An adapter of a closed stream simply reports
  // it as closed.
  explicit KivBasExportedStreamAdapter(KivBasExportedStream& exported) : exported_(exported) {}

  bool IsOpen() const override { return exported_.IsOpen(); }
  bool IsAsync() const override { return false; }
  bool CanRead() const override { return exported_.CanRead(); }
  bool CanWrite() const override { return exported_.CanWrite(); }

  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override {
    // The refusal comes before the exported stream is called, so no bytes move, the position stays
    // and `done` is not written. The other three transfers keep the same rule.
    return operation ? BAS_E_STREAM_FLAGS : exported_.Read(buffer, size, done);
  }
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override {
    return operation ? BAS_E_STREAM_FLAGS : exported_.Write(data, size, done);
  }
  KivBasResult ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done = nullptr,
                      KivBasStreamOperation* operation = nullptr) override {
    return operation ? BAS_E_STREAM_FLAGS : exported_.ReadAt(offset, buffer, size, done);
  }
  KivBasResult WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done = nullptr,
                       KivBasStreamOperation* operation = nullptr) override {
    return operation ? BAS_E_STREAM_FLAGS : exported_.WriteAt(offset, data, size, done);
  }

  KivBasResult GetPosition(uint64_t& position) override { return exported_.GetPosition(position); }
  KivBasResult Seek(int64_t offset, KivBasSeekOrigin origin = KivBasSeekOrigin::kBegin) override {
    // This moves the position for direct users of the exported stream too.
    return exported_.Seek(offset, origin);
  }
  KivBasResult GetSize(uint64_t& size) override { return exported_.GetSize(size); }
  KivBasResult SetSize(uint64_t size) override { return exported_.SetSize(size); }
  KivBasResult MapView(uint64_t offset, uint32_t size, KivBasViewAccess access, KivBasStreamViewHolder& view) override;

  bool CanSerialize(uint32_t context) const override { return exported_.CanSerialize(context); }
  KivBasResult Serialize(KivBasStream& out, KivBasHandleTransfer& handles, uint32_t context) override;
  KivBasResult Deserialize(KivBasStream& in, KivBasHandleTransfer& handles, uint32_t context) override;

 private:
  KivBasExportedStream& exported_;
};
