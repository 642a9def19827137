#include "system/process/image_path.h"

#include "base/native/handle.h"
#include "base/native/os_info.h"
#include "base/text/text_buffer.h"
#include "system/devices/dos_path_mapper.h"
#include "system/process/process_memory.h"

namespace {

bool IsSystemProcess(uint32_t process_id) {
  constexpr uint32_t kSystemId = 4;
  constexpr uint32_t kSystemIdOnWindows2000 = 8;
  const KivBasOsInfo& os = BasOsInfo();
  if (os.IsAtLeast(5, 1)) return process_id == kSystemId;
  return os.IsVersion(5, 0) && os.IsWorkstation() && process_id == kSystemIdOnWindows2000;
}

KivBasResult QueryKernelPath(HANDLE process, KivBasString& path) {
  KivBasString nt_path;
  KIV_TRY(KivBasQueryProcessImageFileName(process, nt_path));
  return KivBasDosPathMapper::Map(nt_path, path);
}

}  // namespace

KivBasResult KivBasGetProcessImagePathString(uint32_t process_id, KivBasString& path) {
  const ACCESS_MASK query =
      KivBasIsWindowsVistaOrLater() ? PROCESS_QUERY_LIMITED_INFORMATION : PROCESS_QUERY_INFORMATION;
  KivBasHandle process;
  NTSTATUS status = BasOpenProcess(process_id, query | PROCESS_VM_READ, process.Receive());
  const auto can_read_memory = static_cast<KivBasCanReadMemory>(NtSuccess(status));
  if (status == STATUS_ACCESS_DENIED) status = BasOpenProcess(process_id, query, process.Receive());
  KIV_TRY(NtResult(status));
  return KivBasGetProcessImagePathByHandle(process.Get(), can_read_memory, path);
}

KivBasResult KivBasGetProcessImagePath(uint32_t process_id, KivBasTextBuffer& path, size_t* needed) {
  KivBasString text;
  KIV_TRY(KivBasGetProcessImagePathString(process_id, text));
  return KivBasTextBufferAssign(text, path, needed);
}

KivBasResult KivBasGetProcessImagePathOrSystem(uint32_t process_id, KivBasTextBuffer& path, size_t* needed) {
  return IsSystemProcess(process_id) ? KivBasTextBufferAssign(L"System", path, needed)
                                     : KivBasGetProcessImagePath(process_id, path, needed);
}

KivBasResult KivBasGetProcessImagePathByHandle(HANDLE process, KivBasCanReadMemory can_read_memory,
                                               KivBasString& path) {
  // The memory of a 64-bit process, or of one that has not started yet, tells nothing; the kernel still does.
  KivBasResult result = BAS_OK;
  if (can_read_memory == KivBasCanReadMemory::kYes) {
    result = KivBasReadProcessImagePathFromPeb(process, path);
    if (Succeeded(result)) return result;
  }
  return BasOsInfo().IsAtLeast(5, 1) ? QueryKernelPath(process, path) : result;
}

KivBasResult KivBasQueryProcessImageFileName(HANDLE process, KivBasString& nt_path) {
  return KivBasQueryCountedName(
      [process](void* buffer, ULONG size, ULONG* needed) {
        return ZwQueryInformationProcess(process, ProcessImageFileName, buffer, size, needed);
      },
      nt_path);
}

KivBasResult KivBasReadProcessImagePathFromPeb(HANDLE process, KivBasString& path) {
  PEB peb;
  KIV_TRY(KivBasReadProcessPeb(process, peb));
  RTL_USER_PROCESS_PARAMETERS parameters;
  KIV_TRY(KivBasReadProcessValue(process, peb.ProcessParameters, parameters));
  return KivBasReadProcessText(process, parameters.ImagePathName, path);
}
