#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"

// Carries kernel handles to another process, beside the bytes of a serialised stream. The reader takes them in the
// order in which the writer put them.
class KivBasHandleTransfer {
 public:
  virtual ~KivBasHandleTransfer() = default;

  virtual KivBasResult TakeHandle(uint64_t& handle) = 0;
  virtual KivBasResult PutHandle(uint64_t handle) = 0;
};

// The base of whatever keeps an asynchronous read or write. Only a stream whose IsAsync is true looks into it.
class KivBasStreamOperation {
 protected:
  ~KivBasStreamOperation() = default;
};

// The word that Serialize writes first. The receiver reads it, makes that class and calls its Deserialize.
enum class KivBasStreamType : uint16_t { kFile = 4, kMemory = 7 };

// A sequence of bytes. A stream has no lock: one thread uses it at a time.
//
// `done` receives the count transferred. With it, a short read answers BAS_S_PARTIAL_DATA; without it, a read delivers
// everything or fails with BAS_E_END_OF_DATA, which is also the answer when nothing is left. `operation` is null for a
// synchronous call.
class KivBasStream {
 public:
  KivBasStream() = default;
  KivBasStream(const KivBasStream&) = delete;
  KivBasStream& operator=(const KivBasStream&) = delete;
  virtual ~KivBasStream() = default;

  virtual bool IsOpen() const = 0;
  virtual bool IsAsync() const = 0;
  virtual bool CanRead() const { return false; }
  virtual bool CanWrite() const { return false; }

  virtual KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                            KivBasStreamOperation* operation = nullptr) = 0;
  virtual KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                             KivBasStreamOperation* operation = nullptr) = 0;

  // `context` says what the receiving side understands.
  virtual bool CanSerialize(uint32_t /*context*/) const { return false; }
  virtual KivBasResult Serialize(KivBasStream& /*out*/, KivBasHandleTransfer& /*handles*/, uint32_t /*context*/) {
    return BAS_E_NOT_AVAILABLE;
  }
  virtual KivBasResult Deserialize(KivBasStream& /*in*/, KivBasHandleTransfer& /*handles*/, uint32_t /*context*/) {
    return BAS_E_NOT_AVAILABLE;
  }
};

// As a count for BasStreamCopy: all that the source still has. Any larger count means the same.
inline constexpr uint64_t kToEnd = 0x7FFFFFFFFFFFFFFF;

// Copies from the source's position. A source that has less than an exact count fails with BAS_E_END_OF_DATA.
KivBasResult BasStreamCopy(KivBasStream& destination, KivBasStream& source, uint64_t count);
// The same in pieces no larger than the block.
KivBasResult BasStreamCopy(KivBasStream& destination, KivBasStream& source, uint64_t count, std::span<uint8_t> block);
