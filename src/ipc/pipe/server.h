#pragma once

#include "ipc/pipe/pipe.h"
#include "ipc/pipe/server_settings.h"

// One instance of a served pipe. It takes clients of this PC only, and the first instance is not made when somebody
// else has taken the name.
class KivFmwNamedPipeServer : public KivFmwNamedPipe {
 public:
  // kFlush waits, without limit, until the client has read what was written; kDiscard throws that away.
  enum class Unread { kFlush, kDiscard };

  ~KivFmwNamedPipeServer() override { (void)Close(Unread::kFlush); }

  KivBasResult Create(KivBasRefPtr<KivFmwPipeInstanceSettings> shared);
  // BAS_OK once a client is connected. Only with an operation may it answer FMW_S_PENDING instead.
  KivBasResult Listen(KivFmwAsyncOperation* operation);
  KivBasResult Flush();
  KivBasResult Disconnect(Unread unread);
  KivBasResult Close(Unread unread);

  bool IsAsync() const override { return async_; }
  KivBasResult GetClientProcessId(uint32_t& id) override { return QueryProcessId("GetNamedPipeClientProcessId", id); }
  KivBasResult Impersonate() override;
  KivBasResult RevertToSelf() override;

 private:
  static KivBasResult CreateInstance(KivFmwPipeServerSettings& settings, ULONG disposition, KivBasHandle& pipe);
  NTSTATUS IssueListen(KivFmwAsyncOperation* operation);

  KivBasRefPtr<KivFmwPipeInstanceSettings> shared_;
  bool async_ = false;
};
