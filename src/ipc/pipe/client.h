#pragma once

#include "ipc/pipe/pipe.h"

// The end that opens a pipe. The server may learn who the client is, but cannot act as that user.
class KivFmwNamedPipeClient final : public KivFmwNamedPipe {
 public:
  // Takes the bare name, and does not wait: FMW_E_PIPE_WAIT_TIMEOUT when every instance is busy.
  KivBasResult Connect(KivBasStringView name, KivFmwPipeAccess access = KivFmwPipeAccess::kReadWrite,
                       KivFmwPipeDirection direction = KivFmwPipeDirection::kDuplex,
                       KivFmwPipeMode read_mode = KivFmwPipeMode::kBytes);
  void Close() { handle_.Reset(); }

  bool IsAsync() const override { return IsOpen(); }
  KivBasResult GetServerProcessId(uint32_t& id) override { return QueryProcessId("GetNamedPipeServerProcessId", id); }

 private:
  static KivBasResult Open(KivBasStringView name, ACCESS_MASK access, ULONG share, ULONG options, KivBasHandle& pipe);
  static KivBasResult FindFreeInstance(KivBasStringView name);
};
