#pragma once

#include <cstdint>
#include <ctime>

#include "base/result.h"
#include "base/text/string.h"
#include "base/text/string_buffer.h"

enum class KivBasTimeStyle : uint32_t {
  kIso8601,  // 2026-12-21T04:22:01Z, or with an offset 2026-12-21T04:22:01+01:00
  kRfc1123,  // Mon, 21 Dec 2026 04:22:01 +0000
  kLog,      // 2026-12-21 04:22:01,007
};

// A calendar time from 1970 on, exact to 100 ns and without a time zone. It is plain data, and a conversion that
// fails leaves it unchanged.
struct KivBasDateTime {
  // The FILETIME that stands for no time at all. It converts to and from 1600-12-31, with BAS_S_TIME_NEVER.
  static constexpr uint64_t kNeverFileTime = UINT64_MAX;

  KivBasResult FromFileTime(uint64_t file_time);
  KivBasResult ToFileTime(uint64_t& file_time) const;
  KivBasResult ToTm(std::tm& out) const;

  // Ignores the day of the week.
  bool Equals(const KivBasDateTime& other) const;

  // The hours carry the offset's sign, or the minutes when the hours are 0: (0, -30) is written -00:30.
  KivBasResult Format(KivBasTimeStyle style, KivBasString& out, int32_t offset_hours = 0,
                      int32_t offset_minutes = 0) const;
  KivBasResult FormatIso8601(KivBasString& out, int32_t offset_hours = 0, int32_t offset_minutes = 0) const;
  // Takes the value as local time, and writes it with the system's offset from UTC.
  KivBasResult FormatAsLocal(KivBasTimeStyle style, KivBasString& out) const;
  // `pattern` is one of strftime's.
  KivBasResult FormatWithPattern(const wchar_t* pattern, KivBasStringBuffer out) const;

  uint16_t year = 1970;
  int32_t month = 1;
  int32_t day_of_week = 0;  // 0 is Sunday
  uint16_t day = 1;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
  uint16_t microsecond = 0;
  uint16_t nanosecond = 0;
};
