#include "base/time/date_time.h"

#include <cstdlib>
#include <cwchar>
#include <iterator>

#include "base/native/ntdll_time.h"

namespace {

constexpr uint64_t kFileTimeOf1970 = 0x019DB1DED53E8000;
constexpr uint16_t kFirstYear = 1970;
constexpr uint16_t kLastYear = 30827;
constexpr uint16_t kLastPatternYear = 9999;
constexpr int kTmBaseYear = 1900;
constexpr uint32_t kMaxPatternText = 1024;

constexpr uint32_t kNanosecondsPerTick = 100;
constexpr uint32_t kTicksPerMicrosecond = 10;
constexpr int64_t kTicksPerMinute = 600'000'000;

constexpr KivBasDateTime kNever{.year = 1600, .month = 12, .day = 31};

constexpr const wchar_t* kDayNames[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
constexpr const wchar_t* kMonthNames[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                          L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

bool HasMonth(const KivBasDateTime& time) { return time.month >= 1 && time.month <= std::ssize(kMonthNames); }
bool HasWeekday(const KivBasDateTime& time) {
  return time.day_of_week >= 0 && time.day_of_week < std::ssize(kDayNames);
}

// An offset's sign stands on its hours, or on its minutes when the hours are 0, as in "-00:30".
struct Offset {
  wchar_t sign;
  int32_t hours;
  int32_t minutes;
};

Offset OffsetOf(int32_t hours, int32_t minutes) {
  const bool behind = hours < 0 || (hours == 0 && minutes < 0);
  return {behind ? L'-' : L'+', std::abs(hours), std::abs(minutes)};
}

bool IsInRange(const KivBasDateTime& time) {
  return time.year >= kFirstYear && time.year <= kLastYear && HasMonth(time) && HasWeekday(time) && time.day >= 1 &&
         time.day <= 31 && time.hour < 24 && time.minute < 60 && time.second < 60 && time.millisecond < 1000 &&
         time.microsecond < 1000 && time.nanosecond < 1000;
}

}  // namespace

KivBasResult KivBasDateTime::FromFileTime(uint64_t file_time) {
  if (file_time == kNeverFileTime) {
    *this = kNever;
    return BAS_S_TIME_NEVER;
  }
  if (file_time < kFileTimeOf1970) return BAS_E_TIME_BEFORE_1970;
  if (file_time > INT64_MAX) return BAS_E_INVALID_TIME;

  const LARGE_INTEGER time{.QuadPart = static_cast<int64_t>(file_time)};
  TIME_FIELDS fields;
  RtlTimeToTimeFields(&time, &fields);
  *this = {.year = fields.Year,
           .month = fields.Month,
           .day_of_week = fields.Weekday,
           .day = fields.Day,
           .hour = fields.Hour,
           .minute = fields.Minute,
           .second = fields.Second,
           .millisecond = fields.Milliseconds,
           .microsecond = static_cast<uint16_t>(file_time / kTicksPerMicrosecond % 1000),
           .nanosecond = static_cast<uint16_t>(file_time % kTicksPerMicrosecond * kNanosecondsPerTick)};
  return BAS_OK;
}

KivBasResult KivBasDateTime::ToFileTime(uint64_t& file_time) const {
  if (Equals(kNever)) {
    file_time = kNeverFileTime;
    return BAS_S_TIME_NEVER;
  }
  if (year < kFirstYear) return BAS_E_TIME_BEFORE_1970;

  const TIME_FIELDS fields{year, static_cast<USHORT>(month), day, hour, minute, second, millisecond, 0};
  LARGE_INTEGER time;
  if (!HasMonth(*this) || !RtlTimeFieldsToTime(&fields, &time)) return BAS_E_INVALIDARG;
  file_time =
      static_cast<uint64_t>(time.QuadPart) + microsecond * kTicksPerMicrosecond + nanosecond / kNanosecondsPerTick;
  return BAS_OK;
}

KivBasResult KivBasDateTime::ToTm(std::tm& out) const {
  out = {};
  if (!IsInRange(*this)) return BAS_E_INVALID_TIME;
  out.tm_year = year - kTmBaseYear;
  out.tm_mon = month - 1;
  out.tm_wday = day_of_week;
  out.tm_mday = day;
  out.tm_hour = hour;
  out.tm_min = minute;
  out.tm_sec = second;
  return BAS_OK;
}

bool KivBasDateTime::Equals(const KivBasDateTime& other) const {
  return year == other.year && month == other.month && day == other.day && hour == other.hour &&
         minute == other.minute && second == other.second && millisecond == other.millisecond &&
         microsecond == other.microsecond && nanosecond == other.nanosecond;
}

KivBasResult KivBasDateTime::Format(KivBasTimeStyle style, KivBasString& out, int32_t offset_hours,
                                    int32_t offset_minutes) const {
  switch (style) {
    case KivBasTimeStyle::kIso8601:
      return FormatIso8601(out, offset_hours, offset_minutes);
    case KivBasTimeStyle::kRfc1123: {
      if (!HasMonth(*this) || !HasWeekday(*this)) return BAS_E_INVALID_TIME;
      const Offset offset = OffsetOf(offset_hours, offset_minutes);
      return out.Format(L"%s, %.2d %s %.4d %.2d:%.2d:%.2d %c%.2d%.2d", kDayNames[day_of_week], day,
                        kMonthNames[month - 1], year, hour, minute, second, offset.sign, offset.hours, offset.minutes);
    }
    case KivBasTimeStyle::kLog:
      return out.Format(L"%04d-%02d-%02d %02d:%02d:%02d,%03d", year, month, day, hour, minute, second, millisecond);
  }
  return BAS_E_NOT_SUPPORTED;
}

KivBasResult KivBasDateTime::FormatIso8601(KivBasString& out, int32_t offset_hours, int32_t offset_minutes) const {
  KIV_TRY(out.Format(L"%.4d-%.2d-%.2dT%.2d:%.2d:%.2d", year, month, day, hour, minute, second));
  if (offset_hours == 0 && offset_minutes == 0) return out.Append(L"Z");
  const Offset offset = OffsetOf(offset_hours, offset_minutes);
  return out.AppendFormat(L"%c%.2d:%.2d", offset.sign, offset.hours, offset.minutes);
}

KivBasResult KivBasDateTime::FormatAsLocal(KivBasTimeStyle style, KivBasString& out) const {
  uint64_t file_time;
  KIV_TRY(ToFileTime(file_time));
  if (file_time == kNeverFileTime) return BAS_E_TIME_BEFORE_1970;

  const LARGE_INTEGER local{.QuadPart = static_cast<int64_t>(file_time)};
  LARGE_INTEGER utc;
  KIV_TRY(NtResult(RtlLocalTimeToSystemTime(&local, &utc)));
  const auto offset = static_cast<int32_t>((local.QuadPart - utc.QuadPart) / kTicksPerMinute);
  return Format(style, out, offset / 60, offset % 60);
}

KivBasResult KivBasDateTime::FormatWithPattern(const wchar_t* pattern, KivBasStringBuffer out) const {
  std::tm fields;
  KIV_TRY(ToTm(fields));
  if (year > kLastPatternYear) return BAS_E_YEAR_TOO_LARGE;

  wchar_t text[kMaxPatternText];
  const uint32_t length = std::wcsftime(text, std::size(text), pattern, &fields);
  return length != 0 ? out.Assign({text, length}) : BAS_E_FAIL;
}
