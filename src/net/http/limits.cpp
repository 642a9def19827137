#include "net/http/limits.h"

#include <iterator>

#include "settings.h"

namespace {

using Purpose = KivFmwHttpPurpose;

struct Row {
  Purpose purpose;
  KivFmwHttpLimits limits;
};

// Every request stalls at the same rate, waits as long for its connection and has the same room for its headers.
constexpr Row Limit(Purpose purpose, uint32_t stall_seconds, uint32_t total_seconds, int64_t max_body_bytes) {
  return {purpose,
          {kSettingHttpStallBytesPerSecond, stall_seconds, total_seconds, kSettingHttpHeaderBytes, max_body_bytes,
           kSettingHttpConnectSeconds}};
}

// Uploads may stall longer, while the server takes in what they sent.
constexpr uint32_t kStall = kSettingHttpStallSeconds;
constexpr uint32_t kUploadStall = kSettingHttpUploadStallSeconds;

// A package goes to a file, as long as its entry in the control file says, and the program of the package action,
// which has no such entry, at most as long as no real program is; a control file is read whole once it is saved, and
// the other answers are kept in memory.
constexpr Row kLimits[] = {
    Limit(Purpose::kControlFile, kStall, kSettingHttpControlFileSeconds, kSettingHttpControlFileBytes),
    Limit(Purpose::kPackage, kStall, kSettingHttpPackageSeconds, kSettingHttpPackageBytes),
    Limit(Purpose::kStatistics, kStall, kSettingHttpStatisticsSeconds, kSettingHttpAnswerBytes),
    Limit(Purpose::kLogUpload, kUploadStall, kSettingHttpUploadSeconds, kSettingHttpAnswerBytes),
    Limit(Purpose::kCrashCheck, kUploadStall, kSettingHttpCrashCheckSeconds, kSettingHttpCrashCheckBytes),
    Limit(Purpose::kCrashUpload, kUploadStall, kSettingHttpUploadSeconds, kSettingHttpAnswerBytes),
};

constexpr bool HasEachPurposeInItsPlace() {
  for (size_t i = 0; i < std::size(kLimits); ++i)
    if (kLimits[i].purpose != static_cast<Purpose>(i)) return false;
  return std::size(kLimits) == static_cast<size_t>(Purpose::kCrashUpload) + 1;
}
static_assert(HasEachPurposeInItsPlace());

}  // namespace

const KivFmwHttpLimits& KivFmwHttpLimitsFor(Purpose purpose) { return kLimits[static_cast<size_t>(purpose)].limits; }
