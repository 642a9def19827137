#pragma once

#include "base/object/owner_ptr.h"
#include "ipc/async/connection.h"
#include "ipc/pipe/client.h"
#include "ipc/pipe/server.h"

// The connection over an instance that a listener has accepted.
class KivFmwPipeServerConnection final : public KivFmwAsyncConnection {
 public:
  explicit KivFmwPipeServerConnection(KivBasOwnerPtr<KivFmwNamedPipeServer> pipe)
      : KivFmwAsyncConnection(Origin::kAccepted), pipe_(std::move(pipe)) {}

  KivFmwNamedPipeServer& Stream() override { return *pipe_; }
  KivFmwStreamExtension& Extension() override { return *pipe_; }

 private:
  bool ShouldDrain(KivBasResult result) override { return Succeeded(result); }
  void CloseStream() override { (void)pipe_->Close(KivFmwNamedPipeServer::Unread::kDiscard); }

  KivBasOwnerPtr<KivFmwNamedPipeServer> pipe_;
};

// The connection that opens a pipe itself, when its handler submits a connect request.
class KivFmwPipeClientConnection final : public KivFmwAsyncConnection {
 public:
  KivFmwPipeClientConnection() : KivFmwAsyncConnection(Origin::kOutgoing) {}

  KivBasResult SetConnectParameters(KivBasStringView name, KivFmwPipeAccess access) {
    access_ = access;
    return name_.Assign(name);
  }

  KivBasStream& Stream() override { return pipe_; }
  KivFmwStreamExtension& Extension() override { return pipe_; }

 private:
  KivBasResult Connect(KivFmwAsyncOperation& /*operation*/) override { return pipe_.Connect(name_, access_); }
  void CloseStream() override { pipe_.Close(); }

  KivFmwNamedPipeClient pipe_;
  KivBasString name_;
  KivFmwPipeAccess access_ = KivFmwPipeAccess::kReadWrite;
};

// Whether a failed connect is worth another attempt: a busy pipe always is, a refusal while retries are left.
inline bool KivFmwConnectRetryRule(KivBasResult result, uint16_t& retries_left, bool& retried) {
  if (result != BAS_E_CONNECTION_REFUSED || retries_left == 0) return result == FMW_E_PIPE_WAIT_TIMEOUT;
  --retries_left;
  retried = true;
  return true;
}
