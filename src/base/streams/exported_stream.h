#pragma once

#include "base/object/owner_ptr.h"
#include "base/streams/seekable_stream.h"

// A mapped range of an exported stream, as KivBasStreamView describes it. Its receiver ends it with Release, which
// flushes unless read-only, unmaps and deletes it in the module that made it.
class KivBasExportedStreamView {
 public:
  virtual KivBasResult Flush() = 0;
  virtual void Release() = 0;
  virtual uint8_t* GetData() const = 0;
  virtual uint64_t GetOffset() const = 0;
  virtual uint32_t GetSize() const = 0;
  virtual uint8_t* GetBase() const = 0;
  virtual uint64_t GetMappedStart() const = 0;
  virtual uint32_t GetMappedLength() const = 0;
  virtual bool ReachesEnd() const = 0;
  virtual bool IsReadOnly() const = 0;

 protected:
  virtual ~KivBasExportedStreamView() = default;
};

using KivBasStreamInfoPtr = KivBasInterfacePtr<KivBasExportedStreamView>;

// The form in which a stream is handed to the message router and to other modules. Its operations mean what those of
// KivBasSeekableStream mean, and are always synchronous. KivBasStreamRef makes one of a framework stream, and
// KivBasExportedStreamAdapter does the reverse.
class KivBasExportedStream {
 public:
  KivBasExportedStream() = default;
  KivBasExportedStream(const KivBasExportedStream&) = delete;
  KivBasExportedStream& operator=(const KivBasExportedStream&) = delete;

  // Releases what the object owns. The destructor does not.
  virtual void Dispose() = 0;

  virtual bool IsOpen() const = 0;
  virtual bool CanRead() const = 0;
  virtual bool CanWrite() const = 0;

  virtual KivBasResult ReadAt(int64_t offset, void* buffer, uint32_t size, uint32_t* done = nullptr) = 0;
  virtual KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr) = 0;
  virtual KivBasResult WriteAt(int64_t offset, const void* data, uint32_t size, uint32_t* done = nullptr) = 0;
  virtual KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr) = 0;

  virtual KivBasResult GetPosition(uint64_t& position) = 0;
  virtual KivBasResult Seek(int64_t offset, KivBasSeekOrigin origin = KivBasSeekOrigin::kBegin) = 0;
  virtual KivBasResult GetSize(uint64_t& size) = 0;
  virtual KivBasResult SetSize(uint64_t size) = 0;

  virtual bool CanSerialize(uint32_t context) const = 0;
  virtual KivBasResult Serialize(KivBasExportedStream& out, KivBasHandleTransfer& handles, uint32_t context) = 0;
  virtual KivBasResult Deserialize(KivBasExportedStream& in, KivBasHandleTransfer& handles, uint32_t context) = 0;

  // A view shorter than asked is a plain success here: the caller looks at its size.
  virtual KivBasResult MapView(uint64_t offset, uint32_t size, KivBasViewAccess access, KivBasStreamInfoPtr& view) = 0;

  virtual ~KivBasExportedStream() = default;
};
