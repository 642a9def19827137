#pragma once

#include <cstdint>

#include "base/source_id.h"

// What every operation answers. The top two bits are the severity: success and information codes succeed, warnings and
// errors fail. Facility 1 with the customer bit holds our own codes, facility 7 a Win32 error that has none.
enum class [[nodiscard]] KivBasResult : uint32_t{};

enum class KivBasSeverity : uint32_t { kSuccess, kInformation, kWarning, kError };

constexpr uint32_t ToUnsigned(KivBasResult result) { return static_cast<uint32_t>(result); }
constexpr int32_t ToSigned(KivBasResult result) { return static_cast<int32_t>(result); }
constexpr bool Failed(KivBasResult result) { return ToSigned(result) < 0; }
constexpr bool Succeeded(KivBasResult result) { return !Failed(result); }

// Passes a failure up to the caller. Information codes count as success and are dropped. The first KIV_TRY that sees
// a failure notes its place, for the trace that reports it (base/failure_origin.h).
#define KIV_TRY(...)                                                       \
  do {                                                                     \
    if (const KivBasResult kiv_tried = (__VA_ARGS__); Failed(kiv_tried)) { \
      BasNoteFailure(kiv_tried, KIV_SOURCE_ID, __LINE__);                  \
      return kiv_tried;                                                    \
    }                                                                      \
  } while (false)

// What KIV_TRY calls on a failure, and only then. It leaves the thread's last error alone. Its arguments travel in
// registers, so that each of the many places that call it costs a few bytes of code.
[[gnu::cold, gnu::regparm(3)]] void BasNoteFailure(KivBasResult result, const wchar_t* file_id, uint32_t line);

KivBasResult KivBasResultFromWin32(KivBasSeverity severity, uint32_t win32_error);
KivBasResult KivBasErrorFromWin32(uint32_t win32_error);
KivBasResult KivBasResultFromNtStatus(int32_t status);

// The calling thread's last error, for use after a failed call. It is a failure even when the call left no error.
KivBasResult KivBasLastError();

inline constexpr KivBasResult BAS_OK{0};

inline constexpr KivBasResult BAS_S_ABANDONED{0x60010003};
inline constexpr KivBasResult BAS_S_ALREADY_IN_SET{0x60010005};
inline constexpr KivBasResult BAS_S_NOT_IN_SET{0x60010006};
inline constexpr KivBasResult BAS_S_WAIT_SET_LARGE{0x60010007};
inline constexpr KivBasResult BAS_S_NO_MORE_ITEMS{0x6001000E};
inline constexpr KivBasResult BAS_S_ALREADY_PRESENT{0x60010021};
inline constexpr KivBasResult BAS_S_NOT_FOUND{0x6001004C};
inline constexpr KivBasResult KIV_S_NO_SECURITY{0x60010054};
inline constexpr KivBasResult BAS_S_TIME_NEVER{0x60010064};
inline constexpr KivBasResult BAS_S_VARIABLE_NOT_SET{0x6001006A};
inline constexpr KivBasResult BAS_S_SECURITY_NOT_COPIED{0x60010080};
inline constexpr KivBasResult BAS_S_IO_COMPLETION{0x60010083};
inline constexpr KivBasResult BAS_S_PARTIAL_DATA{0x6001018B};

inline constexpr KivBasResult BAS_W_TIMEOUT{0xA0010004};
inline constexpr KivBasResult BAS_W_WAIT_SET_EMPTY{0xA0010008};
inline constexpr KivBasResult BAS_W_STILL_ACTIVE{0xA001000A};
inline constexpr KivBasResult BAS_W_INFINITE{0xA0010045};

inline constexpr KivBasResult BAS_E_OUTOFMEMORY{0xE0010001};
inline constexpr KivBasResult BAS_E_INVALIDARG{0xE0010002};
inline constexpr KivBasResult BAS_E_TOO_MANY_WAIT_OBJECTS{0xE0010007};
inline constexpr KivBasResult BAS_E_VALUE_TOO_LARGE{0xE001000B};
inline constexpr KivBasResult BAS_E_INVALID_TIME{0xE001000D};
inline constexpr KivBasResult BAS_E_NO_MORE_ITEMS{0xE001000E};
inline constexpr KivBasResult BAS_E_NOT_OWNER{0xE0010010};
inline constexpr KivBasResult BAS_E_KEY_NOT_FOUND{0xE0010013};
inline constexpr KivBasResult BAS_E_WRONG_TYPE{0xE0010014};
inline constexpr KivBasResult BAS_E_FAIL{0xE0010020};
inline constexpr KivBasResult BAS_E_BAD_FORMAT{0xE0010027};
inline constexpr KivBasResult KIV_E_REG_ROOT_NOT_ALLOWED{0xE0010039};
inline constexpr KivBasResult KIV_E_REG_VIEW_NEEDS_64BIT{0xE001003A};
inline constexpr KivBasResult BAS_E_NOT_AVAILABLE{0xE001003C};
inline constexpr KivBasResult BAS_E_FILE_NOT_FOUND{0xE001003D};
inline constexpr KivBasResult BAS_E_PATH_NOT_FOUND{0xE001003E};
inline constexpr KivBasResult BAS_E_INVALID_HANDLE{0xE001003F};
inline constexpr KivBasResult BAS_E_EMPTY{0xE0010040};
inline constexpr KivBasResult BAS_E_NOT_EMPTY{0xE0010041};
inline constexpr KivBasResult BAS_E_READ_FAULT{0xE0010042};
inline constexpr KivBasResult BAS_E_WRITE_FAULT{0xE0010043};
inline constexpr KivBasResult BAS_E_BUFFER_TOO_SMALL{0xE0010044};
inline constexpr KivBasResult BAS_E_INVALID_DATA{0xE0010045};
inline constexpr KivBasResult BAS_E_NO_MORE_FILES{0xE0010046};
inline constexpr KivBasResult BAS_E_DUPLICATE_NAME{0xE0010047};
inline constexpr KivBasResult BAS_E_UNSUPPORTED_TYPE{0xE0010048};
inline constexpr KivBasResult BAS_E_BAD_LENGTH{0xE0010049};
inline constexpr KivBasResult BAS_E_CRC{0xE001004A};
inline constexpr KivBasResult BAS_E_INVALID_NAME{0xE001004B};
inline constexpr KivBasResult BAS_E_NOT_FOUND{0xE001004C};
inline constexpr KivBasResult BAS_E_INVALID_ADDRESS{0xE001004D};
inline constexpr KivBasResult BAS_E_INVALID_ACCESS{0xE001004E};
inline constexpr KivBasResult BAS_E_ALREADY_EXISTS{0xE001004F};
inline constexpr KivBasResult BAS_E_NEGATIVE_SEEK{0xE0010051};
inline constexpr KivBasResult BAS_E_NOACCESS{0xE0010052};
inline constexpr KivBasResult BAS_E_SHARING_VIOLATION{0xE0010053};
inline constexpr KivBasResult BAS_E_NOT_SUPPORTED{0xE0010054};
inline constexpr KivBasResult BAS_E_INVALID_OPERATION{0xE0010055};
inline constexpr KivBasResult BAS_E_INVALID_FUNCTION{0xE0010056};
inline constexpr KivBasResult BAS_E_ABORTED{0xE0010057};
inline constexpr KivBasResult BAS_E_ACCESS_DENIED{0xE0010058};
inline constexpr KivBasResult KIV_E_CANCELLED{0xE001005C};
inline constexpr KivBasResult BAS_E_TIME_BEFORE_1970{0xE0010064};
inline constexpr KivBasResult KIV_E_ELEVATION_UNAVAILABLE{0xE0010065};
inline constexpr KivBasResult BAS_E_YEAR_TOO_LARGE{0xE0010073};
inline constexpr KivBasResult BAS_E_NOT_INITIALIZED{0xE0010078};
inline constexpr KivBasResult BAS_E_THREAD_RUNNING{0xE001008C};
inline constexpr KivBasResult BAS_E_TRAILING_DATA{0xE0010090};
inline constexpr KivBasResult BAS_E_TRUNCATED_DATA{0xE0010091};
inline constexpr KivBasResult BAS_E_DISK_FULL{0xE0010097};
inline constexpr KivBasResult BAS_E_NOT_TERMINATED{0xE0010101};
inline constexpr KivBasResult BAS_E_STREAM_FULL{0xE0010181};
inline constexpr KivBasResult BAS_E_STREAM_FLAGS{0xE0010182};
inline constexpr KivBasResult BAS_E_STREAM_TOO_LARGE{0xE0010186};
inline constexpr KivBasResult BAS_E_END_OF_DATA{0xE001018B};
inline constexpr KivBasResult BAS_E_CONNECTION_REFUSED{0xE0010190};
inline constexpr KivBasResult BAS_E_DECODE_FAILED{0xE001C051};
