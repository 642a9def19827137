#include "engine/restart_marker.h"

#include "base/format/number_parser.h"
#include "base/native/ntdll.h"
#include "engine/components/protected_data.h"
#include "engine/start_state.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"
#include "system/files/text_files.h"

namespace {

// The system moves its boot time with every change of the clock, and works it out to a tick of its timer. Two starts
// of Windows lie further apart than this, since a setup and a restart ran in between.
constexpr uint64_t kSameBootTolerance = 10'000'000;  // one second, in units of 100 ns

struct TimeOfDay {
  LARGE_INTEGER boot_time;
  LARGE_INTEGER current_time;
  LARGE_INTEGER time_zone_bias;
  ULONG time_zone_id;
  ULONG reserved;
  ULONGLONG boot_time_bias;
  ULONGLONG sleep_time_bias;
};

KivBasResult GetBootTime(uint64_t& boot_time) {
  TimeOfDay time{};
  KIV_TRY(NtResult(ZwQuerySystemInformation(SystemTimeOfDayInformation, &time, sizeof(time), nullptr)));
  boot_time = static_cast<uint64_t>(time.boot_time.QuadPart);
  return boot_time == 0 ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

}  // namespace

KivBasResult SetupRestartMarkerText(KivBasString& text) {
  uint64_t boot_time = 0;
  KIV_TRY(GetBootTime(boot_time));
  return text.Format(L"%llu", boot_time);
}

KivSetupRestartMarker SetupFindRestartMarker(KivSetupVariables& variables, KivNamedLogger logger) {
  KivBasString marker;
  if (Failed(SetupBuildBackupDataPath(variables, marker)) || Failed(KivBasFileExists(marker)))
    return KivSetupRestartMarker::kNone;
  // Only the worker may leave the mark: one that another user could have left holds no setup back.
  if (Failed(SetupRequireProtectedData(marker, logger))) return KivSetupRestartMarker::kNone;
  KivBasString text;
  uint64_t marked = 0, now = 0;
  if (const KivBasResult read = KivBasReadTextFile(marker, text); Failed(read)) {
    KIV_TRACE_ERROR(logger, read, marker);
    // It cannot be told apart from one of this boot.
    return KivSetupRestartMarker::kOfThisBoot;
  }
  // Where the system cannot say when it started, a marker holds the setup back as it always did.
  if (const KivBasResult asked = GetBootTime(now); Failed(asked)) {
    KIV_TRACE_ERROR(logger, asked);
    return KivSetupRestartMarker::kOfThisBoot;
  }
  text.Trim();
  const bool named = Succeeded(KivBasParseUInt64(text, marked, 10));
  const uint64_t apart = marked > now ? marked - now : now - marked;
  KIV_TRACE_INFO(logger, marker, text, now);
  return named && apart <= kSameBootTolerance ? KivSetupRestartMarker::kOfThisBoot
                                              : KivSetupRestartMarker::kOfEarlierBoot;
}
