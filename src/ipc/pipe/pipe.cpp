#include "ipc/pipe/pipe.h"

#include "base/native/kernel32_imports.h"
#include "base/native/nt_api.h"
#include "base/native/ntdll_pipes.h"

// Without `done` the calls are repeated until all is transferred.
template <typename Call>
KivBasResult KivFmwNamedPipe::Transfer(uint32_t size, uint32_t* done, KivBasStreamOperation* operation, Call call) {
  using Want = KivFmwAsyncOperation::Want;
  auto* const async = static_cast<KivFmwAsyncOperation*>(operation);
  if (async && !IsAsync()) return BAS_E_STREAM_FLAGS;
  if (async) KIV_TRY(async->Prepare(handle_.Get(), done ? Want::kAny : Want::kAll));
  if (done) *done = 0;

  for (uint32_t total = 0; total < size;) {
    const auto call_for_rest = [&](HANDLE event, IO_STATUS_BLOCK* io_status) { return call(total, event, io_status); };
    if (async) {
      if (async->Issue(total, call_for_rest) == STATUS_PENDING) return FMW_S_PENDING;
      KIV_TRY(async->GetResult(total));
    } else {
      IO_STATUS_BLOCK io_status{};
      KIV_TRY(NtResult(BasCompleteIo(handle_.Get(), call_for_rest(nullptr, &io_status), io_status)));
      total += io_status.Information;
    }
    if (!done) continue;
    *done = total;
    break;
  }
  return BAS_OK;
}

KivBasResult KivFmwNamedPipe::Read(void* buffer, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) {
  const KivBasResult result = Transfer(size, done, operation, [&](uint32_t at, HANDLE event, IO_STATUS_BLOCK* status) {
    return ZwReadFile(handle_.Get(), event, nullptr, nullptr, status, static_cast<uint8_t*>(buffer) + at, size - at,
                      nullptr, nullptr);
  });
  return !operation && result == KivBasErrorFromWin32(ERROR_PIPE_NOT_CONNECTED) ? BAS_E_END_OF_DATA : result;
}

KivBasResult KivFmwNamedPipe::Write(const void* data, uint32_t size, uint32_t* done, KivBasStreamOperation* operation) {
  return Transfer(size, done, operation, [&](uint32_t at, HANDLE event, IO_STATUS_BLOCK* status) {
    return ZwWriteFile(handle_.Get(), event, nullptr, nullptr, status, static_cast<const uint8_t*>(data) + at,
                       size - at, nullptr, nullptr);
  });
}

bool KivFmwNamedPipe::HasPeerLeft() const {
  FILE_PIPE_LOCAL_INFORMATION information{};
  return !NtSuccess(BasQueryFileInformation(handle_.Get(), FilePipeLocalInformation, information)) ||
         information.NamedPipeState == FILE_PIPE_CLOSING_STATE;
}

KivBasResult KivFmwNamedPipe::PathOf(KivBasStringView name, KivBasString& path) {
  return path.Concat(L"\\??\\pipe\\", name);
}

NTSTATUS KivFmwNamedPipe::Control(ULONG code) {
  IO_STATUS_BLOCK io_status{};
  const NTSTATUS status =
      ZwFsControlFile(handle_.Get(), nullptr, nullptr, nullptr, &io_status, code, nullptr, 0, nullptr, 0);
  return BasCompleteIo(handle_.Get(), status, io_status);
}

KivBasResult KivFmwNamedPipe::QueryProcessId(const char* function_name, uint32_t& id) const {
  if (!IsOpen()) return BAS_E_END_OF_DATA;
  // Without the module nothing is known about the system, and the answer must not pass for "it cannot tell".
  if (!BasKernel32().IsLoaded()) return BAS_E_NOT_INITIALIZED;
  BOOL(WINAPI * query)(HANDLE pipe, ULONG * id) = nullptr;
  BasFindExport(BasKernel32().module, function_name, query);
  if (!query) return BAS_E_NOT_SUPPORTED;
  ULONG value = 0;
  if (!query(handle_.Get(), &value)) return KivBasLastError();
  id = value;
  return BAS_OK;
}
