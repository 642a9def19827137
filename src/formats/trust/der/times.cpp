#include "formats/trust/der/times.h"

#include <algorithm>

#include "base/time/date_time.h"

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr size_t kGeneralizedDigits = 14;  // YYYYMMDDhhmmss
constexpr size_t kUtcDigits = 12;          // YYMMDDhhmmss
constexpr size_t kUtcOffsetLength = 5;     // +hhmm
constexpr int kFirstYearOfLastCentury = 50;

uint16_t TwoDigits(KivBasByteView text, size_t at) {
  return static_cast<uint16_t>((text[at] - '0') * 10 + (text[at + 1] - '0'));
}

// `rest` starts with MMDDhhmmss.
KivBasResult ToFileTime(int year, KivBasByteView rest, uint64_t& file_time) {
  const KivBasDateTime time{.year = static_cast<uint16_t>(year),
                            .month = TwoDigits(rest, 0),
                            .day = TwoDigits(rest, 2),
                            .hour = TwoDigits(rest, 4),
                            .minute = TwoDigits(rest, 6),
                            .second = TwoDigits(rest, 8)};
  // The one date that converts to "never" is no time to sign at either.
  const KivBasResult result = time.ToFileTime(file_time);
  return result == BAS_S_TIME_NEVER ? BAS_E_TIME_BEFORE_1970 : result;
}

KivBasResult ParseZone(KivBasByteView zone, int64_t& seconds_ahead) {
  seconds_ahead = 0;
  if (zone[0] == 'Z') return BAS_OK;
  if (zone.Size() < kUtcOffsetLength) return BAS_E_INVALID_DATA;
  seconds_ahead = (int64_t{TwoDigits(zone, 1)} * 60 + TwoDigits(zone, 3)) * (zone[0] == '-' ? -60 : 60);
  return BAS_OK;
}

}  // namespace

KivBasResult KivFmwAsn1GeneralizedTime::GetFileTime(uint64_t& file_time) {
  if (GetContentLength() <= kGeneralizedDigits) return FMW_W_MALFORMED_SIGNATURE;
  KivBasByteView text;
  KIV_TRY(PeekContent(text));
  const auto is_digit = [](uint8_t octet) { return octet >= '0' && octet <= '9'; };
  if (!std::all_of(text.begin(), text.begin() + kGeneralizedDigits, is_digit)) return BAS_E_INVALID_DATA;
  return ToFileTime(TwoDigits(text, 0) * 100 + TwoDigits(text, 2), text.Mid(4), file_time);
}

KivBasResult KivFmwAsn1ParseUtcTime(const KivFmwAsn1Node& node, uint64_t& unix_seconds) {
  KivBasByteView text;
  KIV_TRY(node.GetContent(text));
  if (text.Size() <= kUtcDigits) return BAS_E_INVALID_DATA;
  int64_t seconds_ahead = 0;
  KIV_TRY(ParseZone(text.Mid(kUtcDigits), seconds_ahead));

  const int year = TwoDigits(text, 0);
  uint64_t file_time = 0;
  KIV_TRY(ToFileTime(year + (year >= kFirstYearOfLastCentury ? 1900 : 2000), text.Mid(2), file_time));
  const int64_t seconds = static_cast<int64_t>(file_time / kTicksPerSecond) - kSecondsFrom1601To1970 - seconds_ahead;
  if (seconds < 0) return BAS_E_TIME_BEFORE_1970;
  unix_seconds = static_cast<uint64_t>(seconds);
  return BAS_OK;
}

KivBasResult KivFmwAsn1UtcTimeToFileTime(const KivFmwAsn1Node& node, uint64_t& file_time) {
  uint64_t seconds = 0;
  KIV_TRY(KivFmwAsn1ParseUtcTime(node, seconds));
  file_time = (seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
  return BAS_OK;
}
