#include "ipc/pipe/server.h"

#include "base/native/counted_string.h"
#include "base/native/ntdll_pipes.h"
#include "base/sync/timeout.h"

namespace {

struct Opening {
  ACCESS_MASK access;
  ULONG share;
};

Opening OpeningFor(KivFmwPipeDirection direction) {
  switch (direction) {
    case KivFmwPipeDirection::kDuplex:
      return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ_WRITE};
    case KivFmwPipeDirection::kInbound:
      return {GENERIC_READ, FILE_SHARE_WRITE};
    case KivFmwPipeDirection::kOutbound:
      return {GENERIC_WRITE, FILE_SHARE_READ};
  }
  return {0, 0};
}

bool HasClientLeft(NTSTATUS status) {
  return status == STATUS_PIPE_CLOSING || status == STATUS_PIPE_EMPTY || status == STATUS_NO_DATA_DETECTED;
}

}  // namespace

KivBasResult KivFmwNamedPipeServer::Create(KivBasRefPtr<KivFmwPipeInstanceSettings> shared) {
  KivBasCsGuard guard(shared->lock_);
  KivBasHandle pipe;
  KIV_TRY(CreateInstance(shared->settings_, shared->open_instances_ == 0 ? FILE_CREATE : FILE_OPEN_IF, pipe));
  KIV_TRY(Close(Unread::kFlush));
  handle_ = std::move(pipe);
  access_ = KivFmwPipeAccess::kReadWrite;
  async_ = shared->settings_.async;
  ++shared->open_instances_;
  shared_ = shared;
  return BAS_OK;
}

KivBasResult KivFmwNamedPipeServer::CreateInstance(KivFmwPipeServerSettings& settings, ULONG disposition,
                                                   KivBasHandle& pipe) {
  KivBasString path;
  UNICODE_STRING counted_path;
  SECURITY_ATTRIBUTES* security = nullptr;
  KIV_TRY(PathOf(settings.name, path));
  KIV_TRY(BasCountedStringOf(path, counted_path));
  KIV_TRY(settings.security.Get(security));

  const OBJECT_ATTRIBUTES attributes{.ObjectName = &counted_path, .SecurityDescriptor = security->lpSecurityDescriptor};
  const Opening opening = OpeningFor(settings.direction);
  const bool unlimited = settings.max_instances == KivFmwPipeServerSettings::kUnlimitedInstances;
  const auto create = [&](ULONG type_flags) {
    IO_STATUS_BLOCK io_status{};
    LARGE_INTEGER timeout;
    return ZwCreateNamedPipeFile(
        pipe.Receive(), opening.access | SYNCHRONIZE, &attributes, &io_status, opening.share, disposition,
        settings.async ? 0 : FILE_SYNCHRONOUS_IO_NONALERT, static_cast<ULONG>(settings.type) | type_flags,
        static_cast<ULONG>(settings.read_mode), FILE_PIPE_QUEUE_OPERATION,
        unlimited ? FILE_PIPE_UNLIMITED_INSTANCES : settings.max_instances, settings.inbound_quota,
        settings.outbound_quota, BasMsToNtInterval(settings.default_timeout_ms, timeout));
  };
  const NTSTATUS status = create(FILE_PIPE_REJECT_REMOTE_CLIENTS);
  // Windows XP does not know the flag.
  return NtResult(status == STATUS_INVALID_PARAMETER ? create(0) : status);
}

KivBasResult KivFmwNamedPipeServer::Listen(KivFmwAsyncOperation* operation) {
  if (operation && !IsAsync()) return BAS_E_STREAM_FLAGS;
  if (operation) KIV_TRY(operation->Prepare(handle_.Get()));

  NTSTATUS status = IssueListen(operation);
  while (HasClientLeft(status) && NtSuccess(Control(FSCTL_PIPE_DISCONNECT))) status = IssueListen(operation);

  if (status == STATUS_PIPE_CONNECTED) return BAS_OK;
  if (status == STATUS_PENDING || status == STATUS_PIPE_LISTENING) return FMW_S_PENDING;
  if (!HasClientLeft(status)) return NtResult(status);
  (void)Disconnect(Unread::kFlush);
  return FMW_E_LISTEN_FAILED;
}

NTSTATUS KivFmwNamedPipeServer::IssueListen(KivFmwAsyncOperation* operation) {
  if (!operation) return Control(FSCTL_PIPE_LISTEN);
  return operation->Issue(0, [this](HANDLE event, IO_STATUS_BLOCK* io_status) {
    return ZwFsControlFile(handle_.Get(), event, nullptr, nullptr, io_status, FSCTL_PIPE_LISTEN, nullptr, 0, nullptr,
                           0);
  });
}

KivBasResult KivFmwNamedPipeServer::Flush() {
  IO_STATUS_BLOCK io_status{};
  return NtResult(BasCompleteIo(handle_.Get(), ZwFlushBuffersFile(handle_.Get(), &io_status), io_status));
}

KivBasResult KivFmwNamedPipeServer::Disconnect(Unread unread) {
  if (!IsOpen()) return BAS_OK;
  if (unread == Unread::kFlush) (void)Flush();
  const NTSTATUS status = Control(FSCTL_PIPE_DISCONNECT);
  return status == STATUS_PIPE_DISCONNECTED || status == STATUS_PIPE_LISTENING ? BAS_OK : NtResult(status);
}

// The count follows the handle whatever the disconnect says, because it decides which instance is a first one.
KivBasResult KivFmwNamedPipeServer::Close(Unread unread) {
  if (!IsOpen()) return BAS_OK;
  const KivBasResult disconnected = Disconnect(unread);
  KivBasCsGuard guard(shared_->lock_);
  const KivBasResult closed = handle_.Close();
  --shared_->open_instances_;
  return Failed(disconnected) ? disconnected : closed;
}

KivBasResult KivFmwNamedPipeServer::Impersonate() {
  return IsOpen() ? NtResult(Control(FSCTL_PIPE_IMPERSONATE)) : BAS_E_END_OF_DATA;
}

KivBasResult KivFmwNamedPipeServer::RevertToSelf() {
  if (!IsOpen()) return BAS_E_END_OF_DATA;
  HANDLE no_token = nullptr;
  return NtResult(ZwSetInformationThread(NtCurrentThread(), ThreadImpersonationToken, &no_token, sizeof(no_token)));
}
