#include "ipc/pipe/client.h"

#include <algorithm>

#include "base/native/counted_string.h"
#include "base/native/ntdll_pipes.h"

namespace {

ACCESS_MASK ClientAccess(KivFmwPipeDirection direction) {
  if (direction == KivFmwPipeDirection::kDuplex) return GENERIC_READ | GENERIC_WRITE;
  // Setting the read mode counts as writing an attribute.
  return direction == KivFmwPipeDirection::kInbound ? GENERIC_WRITE : GENERIC_READ | FILE_WRITE_ATTRIBUTES;
}

}  // namespace

KivBasResult KivFmwNamedPipeClient::Connect(KivBasStringView name, KivFmwPipeAccess access,
                                            KivFmwPipeDirection direction, KivFmwPipeMode read_mode) {
  KivBasHandle pipe;
  for (;;) {
    const KivBasResult result = Open(name, ClientAccess(direction), 0, 0, pipe);
    if (Succeeded(result)) break;
    if (result != KivBasErrorFromWin32(ERROR_PIPE_BUSY)) return result;
    KIV_TRY(FindFreeInstance(name));
  }
  const FILE_PIPE_INFORMATION modes{static_cast<ULONG>(read_mode), FILE_PIPE_QUEUE_OPERATION};
  KIV_TRY(NtResult(BasSetFileInformation(pipe.Get(), FilePipeInformation, modes)));
  handle_ = std::move(pipe);
  access_ = access;
  return BAS_OK;
}

KivBasResult KivFmwNamedPipeClient::Open(KivBasStringView name, ACCESS_MASK access, ULONG share, ULONG options,
                                         KivBasHandle& pipe) {
  KivBasString path;
  UNICODE_STRING counted_path;
  KIV_TRY(PathOf(name, path));
  KIV_TRY(BasCountedStringOf(path, counted_path));
  const SECURITY_QUALITY_OF_SERVICE identification_only{sizeof(SECURITY_QUALITY_OF_SERVICE), SecurityIdentification,
                                                        SECURITY_STATIC_TRACKING, TRUE};
  const OBJECT_ATTRIBUTES attributes{.ObjectName = &counted_path, .SecurityQualityOfService = &identification_only};
  IO_STATUS_BLOCK io_status{};
  return NtResult(
      ZwOpenFile(pipe.Receive(), access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io_status, share, options));
}

KivBasResult KivFmwNamedPipeClient::FindFreeInstance(KivBasStringView name) {
  KivBasHandle root;
  KIV_TRY(Open({}, 0, FILE_SHARE_READ_WRITE, FILE_SYNCHRONOUS_IO_NONALERT, root));

  const ULONG name_size = name.Length() * sizeof(wchar_t);
  KivBasByteVector buffer;
  KIV_TRY(buffer.Resize(sizeof(FILE_PIPE_WAIT_FOR_BUFFER) + name_size));
  auto* const wait = new (buffer.Data()) FILE_PIPE_WAIT_FOR_BUFFER{{}, name_size, TRUE, {}};
  constexpr size_t kNameOffset = offsetof(FILE_PIPE_WAIT_FOR_BUFFER, Name);
  std::copy_n(reinterpret_cast<const uint8_t*>(name.Data()), name_size, buffer.Data() + kNameOffset);

  IO_STATUS_BLOCK io_status{};
  return NtResult(ZwFsControlFile(root.Get(), nullptr, nullptr, nullptr, &io_status, FSCTL_PIPE_WAIT, wait,
                                  kNameOffset + name_size, nullptr, 0));
}
