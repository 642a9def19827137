#pragma once

#include "base/native/handle.h"
#include "base/streams/stream.h"
#include "base/text/string.h"
#include "ipc/async/operation.h"
#include "ipc/async/stream_extension.h"

// Inbound and outbound are seen from the server.
enum class KivFmwPipeDirection : uint32_t { kDuplex, kInbound, kOutbound };
enum class KivFmwPipeMode : uint32_t { kBytes, kMessages };
enum class KivFmwPipeAccess : uint32_t { kNone, kRead, kWrite, kReadWrite };

// What both ends of a named pipe share. One thread uses it at a time. The operation of a Read or Write is a
// KivFmwAsyncOperation; with one, the call may answer FMW_S_PENDING.
class KivFmwNamedPipe : public KivBasStream, public KivFmwStreamExtension {
 public:
  bool IsOpen() const override { return handle_.IsValid(); }
  bool CanRead() const override { return Allows(KivFmwPipeAccess::kRead); }
  bool CanWrite() const override { return Allows(KivFmwPipeAccess::kWrite); }

  KivBasResult Read(void* buffer, uint32_t size, uint32_t* done = nullptr,
                    KivBasStreamOperation* operation = nullptr) override;
  KivBasResult Write(const void* data, uint32_t size, uint32_t* done = nullptr,
                     KivBasStreamOperation* operation = nullptr) override;

  // The other end is closed, though what it wrote may still be waiting to be read.
  bool HasPeerLeft() const;

 protected:
  // The native spelling of \\.\pipe\NAME. Unlike that one it resolves no "..", so a name never leads out of the pipes.
  static KivBasResult PathOf(KivBasStringView name, KivBasString& path);

  NTSTATUS Control(ULONG code);
  // BAS_E_NOT_SUPPORTED before Windows Vista, which lacks the function.
  KivBasResult QueryProcessId(const char* function_name, uint32_t& id) const;

  KivBasHandle handle_;
  KivFmwPipeAccess access_ = KivFmwPipeAccess::kNone;

 private:
  bool Allows(KivFmwPipeAccess access) const {
    return IsOpen() && (access_ == access || access_ == KivFmwPipeAccess::kReadWrite);
  }

  template <typename Call>
  KivBasResult Transfer(uint32_t size, uint32_t* done, KivBasStreamOperation* operation, Call call);
};
