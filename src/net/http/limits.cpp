#include "net/http/limits.h"

#include <iterator>

#include "settings.h"

namespace {

using Purpose = KivFmwHttpPurpose;

constexpr int64_t kUnlimited = INT64_MAX;

// The answer of a download is saved to a file, and the others are kept in memory.
constexpr KivFmwHttpLimits Row(uint32_t stall_seconds, uint32_t total_seconds, int64_t max_body_bytes) {
  return {kSettingHttpStallBytesPerSecond, stall_seconds, total_seconds, kSettingHttpHeaderBytes, max_body_bytes};
}

// By KivFmwHttpPurpose.
constexpr KivFmwHttpLimits kLimits[] = {
    Row(kSettingHttpStallSeconds, kSettingHttpControlFileSeconds, kSettingHttpControlFileBytes),
    Row(kSettingHttpStallSeconds, kSettingHttpPackageSeconds, kUnlimited),
    Row(kSettingHttpStallSeconds, kSettingHttpStatisticsSeconds, kSettingHttpAnswerBytes),
    Row(kSettingHttpUploadStallSeconds, kSettingHttpUploadSeconds, kSettingHttpAnswerBytes),
    Row(kSettingHttpUploadStallSeconds, kSettingHttpCrashCheckSeconds, kSettingHttpCrashCheckBytes),
    Row(kSettingHttpUploadStallSeconds, kSettingHttpUploadSeconds, kSettingHttpAnswerBytes),
};
static_assert(std::size(kLimits) == static_cast<size_t>(Purpose::kCrashUpload) + 1);

}  // namespace

const KivFmwHttpLimits& KivFmwHttpLimitsFor(Purpose purpose) { return kLimits[static_cast<size_t>(purpose)]; }
