#include "base/result.h"

#include "base/native/ntdll.h"

namespace {

constexpr int kSeverityShift = 30;
constexpr uint32_t kBelowSeverity = (1u << kSeverityShift) - 1;
constexpr uint32_t kWin32Facility = 0x00070000;

constexpr struct {
  uint32_t win32_error;
  KivBasResult result;
} kWin32Errors[] = {
    {ERROR_FILE_NOT_FOUND, BAS_E_FILE_NOT_FOUND},
    {ERROR_PATH_NOT_FOUND, BAS_E_PATH_NOT_FOUND},
    {ERROR_INVALID_HANDLE, BAS_E_INVALID_HANDLE},
    {ERROR_EMPTY, BAS_E_EMPTY},
    {ERROR_NOT_EMPTY, BAS_E_NOT_EMPTY},
    {ERROR_READ_FAULT, BAS_E_READ_FAULT},
    {ERROR_WRITE_FAULT, BAS_E_WRITE_FAULT},
    {ERROR_INSUFFICIENT_BUFFER, BAS_E_BUFFER_TOO_SMALL},
    {ERROR_INVALID_DATA, BAS_E_INVALID_DATA},
    {ERROR_NO_MORE_FILES, BAS_E_NO_MORE_FILES},
    {ERROR_DUP_NAME, BAS_E_DUPLICATE_NAME},
    {ERROR_UNSUPPORTED_TYPE, BAS_E_UNSUPPORTED_TYPE},
    {ERROR_BAD_LENGTH, BAS_E_BAD_LENGTH},
    {ERROR_CRC, BAS_E_CRC},
    {ERROR_INVALID_NAME, BAS_E_INVALID_NAME},
    {ERROR_OBJECT_NOT_FOUND, BAS_E_NOT_FOUND},
    {ERROR_INVALID_ADDRESS, BAS_E_INVALID_ADDRESS},
    {ERROR_INVALID_ACCESS, BAS_E_INVALID_ACCESS},
    {ERROR_ALREADY_EXISTS, BAS_E_ALREADY_EXISTS},
    {ERROR_INVALID_PARAMETER, BAS_E_INVALIDARG},
    {ERROR_NEGATIVE_SEEK, BAS_E_NEGATIVE_SEEK},
    {ERROR_NOACCESS, BAS_E_NOACCESS},
    {ERROR_OUTOFMEMORY, BAS_E_OUTOFMEMORY},
    {ERROR_SHARING_VIOLATION, BAS_E_SHARING_VIOLATION},
    {ERROR_NOT_SUPPORTED, BAS_E_NOT_SUPPORTED},
    {ERROR_INVALID_OPERATION, BAS_E_INVALID_OPERATION},
    {ERROR_INVALID_FUNCTION, BAS_E_INVALID_FUNCTION},
    {ERROR_OPERATION_ABORTED, BAS_E_ABORTED},
    {ERROR_ACCESS_DENIED, BAS_E_ACCESS_DENIED},
    {WSAECONNREFUSED, BAS_E_CONNECTION_REFUSED},
    {ERROR_MOD_NOT_FOUND, BAS_E_PATH_NOT_FOUND},
    {ERROR_FILE_EXISTS, BAS_E_ALREADY_EXISTS},
    {ERROR_DISK_FULL, BAS_E_DISK_FULL},
};

}  // namespace

KivBasResult KivBasResultFromWin32(KivBasSeverity severity, uint32_t win32_error) {
  const uint32_t severity_bits = static_cast<uint32_t>(severity) << kSeverityShift;
  for (const auto& row : kWin32Errors)
    if (row.win32_error == win32_error) return KivBasResult{severity_bits | (ToUnsigned(row.result) & kBelowSeverity)};
  return KivBasResult{severity_bits | kWin32Facility | LOWORD(win32_error)};
}

KivBasResult KivBasErrorFromWin32(uint32_t win32_error) {
  return KivBasResultFromWin32(KivBasSeverity::kError, win32_error);
}

KivBasResult KivBasResultFromNtStatus(int32_t status) {
  if (status == STATUS_SUCCESS) return BAS_OK;
  if (status == STATUS_BUFFER_OVERFLOW) return BAS_E_BUFFER_TOO_SMALL;
  auto severity = static_cast<KivBasSeverity>(static_cast<uint32_t>(status) >> kSeverityShift);
  if (severity == KivBasSeverity::kSuccess) severity = KivBasSeverity::kInformation;
  return KivBasResultFromWin32(severity, RtlNtStatusToDosError(status));
}

KivBasResult KivBasLastError() {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? BAS_E_FAIL : KivBasErrorFromWin32(error);
}
