/*
 * Checks how Windows error numbers and NT statuses become KivBasResult values, and that a failed
 * call does not turn into success.
 */
#include "base/result.h"

#include "base/native/windows.h"
#include "tests/support/results.h"

TEST(Result, Win32ErrorsGetOurCodeOrKeepTheirNumber) {
  // The caller's severity sets the top bits: C for an error, 8 for a warning, 4 for information.
  // Errors without a code of ours keep their low 16 bits, so 0x12345 becomes 0xC0072345. Error 0
  // still gives a failure.
  const struct {
    KivBasSeverity severity;
    uint32_t error;
    uint32_t expected;
  } cases[] = {
      {KivBasSeverity::kError, ERROR_FILE_NOT_FOUND, 0xE001003D},
      {KivBasSeverity::kError, ERROR_MOD_NOT_FOUND, 0xE001003E},
      {KivBasSeverity::kError, ERROR_DISK_FULL, 0xE0010097},
      {KivBasSeverity::kError, WSAECONNREFUSED, 0xE0010190},
      {KivBasSeverity::kInformation, ERROR_ALREADY_EXISTS, 0x6001004F},
      {KivBasSeverity::kWarning, ERROR_NO_MORE_FILES, 0xA0010046},
      {KivBasSeverity::kWarning, ERROR_NO_MORE_ITEMS, 0x80070103},
      {KivBasSeverity::kError, 0x12345, 0xC0072345},
      {KivBasSeverity::kError, 0, 0xC0070000},
  };
  for (const auto& [severity, error, expected] : cases)
    EXPECT_EQ(KivBasResultFromWin32(severity, error), KivBasResult{expected}) << error;
}

TEST(Result, NtStatusesKeepTheirSeverity) {
  EXPECT_OK(KivBasResultFromNtStatus(STATUS_SUCCESS));
  EXPECT_EQ(KivBasResultFromNtStatus(STATUS_BUFFER_OVERFLOW), BAS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(KivBasResultFromNtStatus(STATUS_NO_MORE_FILES), KivBasResult{0xA0010046});
  EXPECT_EQ(KivBasResultFromNtStatus(STATUS_OBJECT_NAME_NOT_FOUND), BAS_E_FILE_NOT_FOUND);
  EXPECT_EQ(KivBasResultFromNtStatus(STATUS_OBJECT_NAME_EXISTS), KivBasResult{0x400702BA});
  // STATUS_PENDING has success severity, yet it becomes an informational result, so a caller can
  // tell it from BAS_OK.
  EXPECT_EQ(KivBasResultFromNtStatus(STATUS_PENDING), KivBasResult{0x40070000 | ERROR_IO_PENDING});
}

TEST(Result, AFailedCallThatLeftNoErrorIsStillAFailure) {
  // The last error belongs to the thread and keeps its old value, so it is set before each check.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(KivBasLastError(), BAS_E_FAIL);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(KivBasLastError(), BAS_E_ACCESS_DENIED);
}
