#include "ui/windows/win32/startup_delay.h"

#include "base/native/os_info.h"
#include "base/time/date_time.h"
#include "base/time/system_time.h"
#include "system/process/loaded_module.h"
#include "system/registry/key.h"
#include "system/security/token.h"

namespace {

constexpr KivBasStringView kDelayKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\explorer\\Advanced\\DelayedApps";
constexpr uint64_t kFileTimeSecond = 10'000'000;
constexpr uint32_t kVistaMajor = 6;

// The beginning of SECURITY_LOGON_SESSION_DATA, whose header cannot stand beside our native declarations.
struct LogonSessionData {
  ULONG size;
  LUID logon_id;
  UNICODE_STRING user_name, logon_domain, authentication_package;
  ULONG logon_type, session;
  PSID sid;
  LARGE_INTEGER logon_time;
};

KivBasResult GetLogonTime(uint64_t& logon_time) {
  KivBasToken token;
  KIV_TRY(token.OpenOfCurrentProcess(TOKEN_QUERY));
  TOKEN_STATISTICS statistics{};
  if (DWORD size = 0; !GetTokenInformation(token.Get(), TokenStatistics, &statistics, sizeof(statistics), &size))
    return KivBasLastError();

  KivBasLoadedModule secur32;
  KIV_TRY(secur32.LoadSystemModule(L"Secur32.dll"));
  NTSTATUS(NTAPI * get_session_data)(LUID*, LogonSessionData**) = nullptr;
  NTSTATUS(NTAPI * free_buffer)(void*) = nullptr;
  KIV_TRY(secur32.GetProcAddress("LsaGetLogonSessionData", get_session_data));
  KIV_TRY(secur32.GetProcAddress("LsaFreeReturnBuffer", free_buffer));
  LogonSessionData* session = nullptr;
  if (get_session_data(&statistics.AuthenticationId, &session) != STATUS_SUCCESS || !session) return BAS_E_FAIL;
  logon_time = session->logon_time.QuadPart;
  free_buffer(session);
  return BAS_OK;
}

uint32_t DelaySeconds() {
  KivBasRegKey key(HKEY_LOCAL_MACHINE);
  uint32_t seconds = 0;
  return Succeeded(key.Open(kDelayKey)) && Succeeded(key.ReadDword(L"Delay_Sec", seconds)) ? seconds : 0;
}

KivBasString KivUiFormatFileTime(uint64_t file_time) {
  KivBasString text;
  KivBasDateTime time;
  if (Failed(time.FromFileTime(file_time)) || Failed(time.FormatIso8601(text))) (void)text.Assign(L"BADFORMAT");
  return text;
}

}  // namespace

bool KivUiStartupDelay::IsStartupDelayed() const {
  if (!BasOsInfo().IsVersion(kVistaMajor, 0) || !BasOsInfo().IsWorkstation()) return false;
  const uint32_t seconds = DelaySeconds();
  uint64_t logon_time = 0;
  if (seconds == 0 || Failed(GetLogonTime(logon_time))) return false;

  const uint64_t end = logon_time + seconds * kFileTimeSecond;
  const uint64_t now = KivBasGetSystemTimeAsFileTime();
  KIV_TRACE_DEBUG(logger_, KivUiFormatFileTime(end), KivUiFormatFileTime(now));
  if (end <= now) return false;
  KIV_TRACE_INFO(logger_);
  return true;
}
