#include "log/core/output/console_output.h"

#include "base/containers/byte_view.h"
#include "base/encoding/code_page.h"
#include "base/native/kernel32_imports.h"
#include "base/native/ntdll_files.h"
#include "base/sync/spin_lock.h"
#include "base/text/string.h"

namespace {

// A console refuses larger writes.
constexpr size_t kLargestWrite = 32768;

constinit KivBasSpinLock output_lock;

KivBasResult WriteBytes(HANDLE output, KivBasByteView bytes) {
  KivBasSpinLockGuard guard(output_lock);
  const auto write_file = BasKernel32().WriteFile;
  if (!write_file) {
    IO_STATUS_BLOCK io_status{};
    return NtResult(
        ZwWriteFile(output, nullptr, nullptr, nullptr, &io_status, bytes.Data(), bytes.Size(), nullptr, nullptr));
  }
  for (DWORD written = 0; !bytes.IsEmpty(); bytes = bytes.Mid(written)) {
    if (!write_file(output, bytes.Data(), bytes.Left(kLargestWrite).Size(), &written, nullptr)) {
      return KivBasLastError();
    }
    if (written == 0) return BAS_E_WRITE_FAULT;
  }
  return BAS_OK;
}

}  // namespace

KivBasResult LogConsoleWrite(KivLogConsoleTarget target, KivBasStringView text, KivBasEncoding encoding) {
  (void)LogDebuggerWrite(text);

  const RTL_USER_PROCESS_PARAMETERS& parameters = *BasCurrentPeb()->ProcessParameters;
  HANDLE output = target == KivLogConsoleTarget::kStandardError ? parameters.StandardError : parameters.StandardOutput;
  if (!output) return BAS_OK;

  uint32_t size = 0;
  KIV_TRY(BasWideToMbSize(encoding, text, size));
  KivBasStringA narrow;
  KIV_TRY(narrow.SetLength(size));
  KIV_TRY(BasWideToMb(encoding, text, narrow.Data(), size + 1));
  return WriteBytes(output, KivBasBytesOf(narrow));
}

KivBasResult LogDebuggerWrite(KivBasStringView text) {
  if (!BasCurrentPeb()->BeingDebugged) return BAS_OK;
  KivBasString terminated;
  KIV_TRY(terminated.Assign(text));
  OutputDebugStringW(terminated.CStr());
  return BAS_OK;
}
