#include "engine/restart_marker.h"

#include "base/format/number_parser.h"
#include "base/native/ntdll.h"
#include "base/outcomes.h"
#include "base/time/system_time.h"
#include "engine/components/protected_data.h"
#include "engine/start_state.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"

namespace {

// The system works its boot time out to a tick of its timer and moves it with every change of the clock. A restart
// takes longer than this from the moment its marker is written to the start of the next boot.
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

// Both are read at once, so that no change of the clock falls between them.
KivBasResult GetBootTime(uint64_t& boot_time, uint64_t& now) {
  TimeOfDay time{};
  KIV_TRY(NtResult(ZwQuerySystemInformation(SystemTimeOfDayInformation, &time, sizeof(time), nullptr)));
  boot_time = static_cast<uint64_t>(time.boot_time.QuadPart);
  now = static_cast<uint64_t>(time.current_time.QuadPart);
  return boot_time == 0 ? BAS_E_NOT_SUPPORTED : BAS_OK;
}

}  // namespace

KivBasResult SetupRestartMarkerText(KivBasString& text) {
  uint64_t boot_time = 0, now = 0;
  // A marker that names no boot still counts until a boot is seen that started after it was written.
  if (Failed(GetBootTime(boot_time, now))) {
    boot_time = 0;
    now = KivBasGetSystemTimeAsFileTime();
  }
  return SetupFormatRestartMarker(boot_time, now, text);
}

KivBasResult SetupFormatRestartMarker(uint64_t boot_time, uint64_t written, KivBasString& text) {
  return text.Format(L"%llu %llu", boot_time, written);
}

KivSetupRestartMarker SetupJudgeRestartMarker(KivBasStringView text, uint64_t boot_time) {
  text = text.Trimmed();
  uint64_t marked = 0, written = 0;
  const wchar_t* stop = nullptr;
  const KivBasResult first = KivBasParseUInt64(text, marked, 10, &stop);
  if (Succeeded(first)) {
    // The older form: the boot time alone, or nothing.
    const uint64_t apart = marked > boot_time ? marked - boot_time : boot_time - marked;
    return apart <= kSameBootTolerance ? KivSetupRestartMarker::kOfThisBoot : KivSetupRestartMarker::kOfEarlierBoot;
  }
  // The form "BOOT WRITTEN": each part whole, one blank between them.
  const size_t blank = text.FindChar(L' ');
  const KivBasStringView rest = blank == kKivBasNotFound ? KivBasStringView{} : text.Mid(blank + 1);
  if (blank == kKivBasNotFound || stop != text.Data() + blank || rest.Length() == 0 ||
      Failed(KivBasParseUInt64(rest, written, 10, &stop)))
    return KivSetupRestartMarker::kOfEarlierBoot;
  return boot_time > written && boot_time - written > kSameBootTolerance ? KivSetupRestartMarker::kOfEarlierBoot
                                                                         : KivSetupRestartMarker::kOfThisBoot;
}

KivSetupRestartMarker SetupFindRestartMarker(KivSetupVariables& variables, KivNamedLogger logger) {
  KivBasString marker;
  if (Failed(SetupBuildBackupDataPath(variables, marker)) || Failed(KivBasFileExists(marker)))
    return KivSetupRestartMarker::kNone;
  KivBasString text;
  uint64_t boot_time = 0, now = 0;
  const KivBasResult read = SetupReadProtectedText(marker, text, logger);
  // Only the worker may leave the mark: one that another user could have left holds no setup back.
  if (KivBasIsNotThere(read) || SetupIsRefusal(read)) return KivSetupRestartMarker::kNone;
  if (Failed(read)) {
    KIV_TRACE_ERROR(logger, read, marker);
    // It cannot be told apart from one of this boot.
    return KivSetupRestartMarker::kOfThisBoot;
  }
  // Where the system cannot say when it started, a marker holds the setup back as it always did.
  if (const KivBasResult asked = GetBootTime(boot_time, now); Failed(asked)) {
    KIV_TRACE_ERROR(logger, asked);
    return KivSetupRestartMarker::kOfThisBoot;
  }
  KIV_TRACE_INFO(logger, marker, text, boot_time, now);
  return SetupJudgeRestartMarker(text, boot_time);
}
