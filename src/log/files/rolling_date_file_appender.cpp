#include "log/files/rolling_date_file_appender.h"

#include "base/containers/tree.h"
#include "base/paths/path_parts.h"
#include "base/time/date_time.h"
#include "base/time/system_time.h"
#include "log/config/section.h"
#include "log/config/vocabulary.h"
#include "log/files/shared_file.h"
#include "system/files/attributes.h"
#include "system/files/copy_move.h"
#include "system/files/directory_enumerator.h"

namespace {

// FILETIME counts from a midnight and knows no leap seconds.
constexpr uint64_t kTicksPerDay = 24 * 60 * 60 * uint64_t{10'000'000};

using KivLogDateFileMap = KivBasMap<uint64_t, KivBasString>;

class SystemClock final : public KivLogFileClock {
 public:
  uint64_t Now() const override { return KivBasGetSystemTimeAsFileTime(); }

  KivBasResult GetCreationTime(KivBasStringView path, uint64_t& time) const override {
    KivBasFileTimes times;
    KIV_TRY(KivBasGetFileInfo(path, times));
    time = times.creation;
    return BAS_OK;
  }
};

constexpr SystemClock kSystemClock;

uint64_t ComputeNextRollTime(uint64_t now) { return (now / kTicksPerDay + 1) * kTicksPerDay; }

KivBasResult InsertBeforeExtension(KivBasStringView path, KivBasStringView text, KivBasString& out) {
  const KivBasStringView extension = KivBasPathExtensionOf(path);
  return out.Concat(path.Left(path.Length() - extension.Length()), L'.', text, extension);
}

KivBasResult GetDatedName(KivBasStringView path, uint64_t time, KivBasString& dated) {
  KivBasDateTime day;
  KIV_TRY(day.FromFileTime(time));
  KivBasString date;
  KIV_TRY(date.Format(L"%04d-%02d-%02d", day.year, day.month, day.day));
  return InsertBeforeExtension(path, date, dated);
}

KivBasResult ListDatedFiles(KivBasStringView path, const KivLogFileClock& clock, KivLogDateFileMap& files) {
  KivBasString pattern;
  KIV_TRY(InsertBeforeExtension(KivBasPathFileNameOf(path), L"*-*-*", pattern));
  const auto add = [&](const KivBasDirectoryEntry& entry) {
    KivBasString dated;
    KIV_TRY(entry.GetFullPath(dated));
    uint64_t creation_time = 0;
    if (Failed(clock.GetCreationTime(dated, creation_time))) return BAS_OK;
    return files.Insert(creation_time, std::move(dated));
  };
  return KivBasForEachDirectoryEntry(KivBasPathParentViewOf(path), pattern, KivBasEntryFilter::kFiles, add);
}

}  // namespace

const KivLogFileClock& KivLogFileClock::System() { return kSystemClock; }

bool LogIsEarlierDay(uint64_t a, uint64_t b) { return a / kTicksPerDay < b / kTicksPerDay; }

KivBasResult KivLogRollingDateFileAppender::Append(const KivLogRecord&, KivBasStringView text) {
  if (clock_.Now() >= next_roll_time_) {
    KIV_TRY(CloseWithFooter());
    KIV_TRY(OpenWithHeader());
  }
  return WriteText(text);
}

KivBasResult KivLogRollingDateFileAppender::Open() {
  KivBasString path;
  KIV_TRY(PreparePath(path));
  KIV_TRY(OpenLockFile(path));
  return OpenDatedFile(path);
}

KivBasResult KivLogRollingDateFileAppender::OpenDatedFile(KivBasStringView path) {
  const uint64_t now = clock_.Now();
  next_roll_time_ = ComputeNextRollTime(now);

  KivLogRollLock lock(lock_file());
  if (uint64_t creation_time = 0; IsFromEarlierDay(path, now, creation_time)) {
    if (!lock.TryAcquire()) {
      // Another process is rolling, so the file opened below may be the old one: the next record looks again.
      next_roll_time_ = 0;
    } else if (IsFromEarlierDay(path, now, creation_time)) {
      KIV_TRY(Roll(path, creation_time, now));
    }
  }
  (void)LogCreateFreshFile(path, now);
  return OpenFile(path, KivLogTextFile::Sharing::kAlsoRename);
}

bool KivLogRollingDateFileAppender::IsFromEarlierDay(KivBasStringView path, uint64_t now,
                                                     uint64_t& creation_time) const {
  return Succeeded(clock_.GetCreationTime(path, creation_time)) && LogIsEarlierDay(creation_time, now);
}

// A file that cannot be moved stays, and takes the new day's lines too.
KivBasResult KivLogRollingDateFileAppender::Roll(KivBasStringView path, uint64_t creation_time, uint64_t now) {
  KivBasString dated;
  KIV_TRY(GetDatedName(path, creation_time, dated));
  const KivBasResult moved = KivBasMoveFile(path, dated, KivBasIfExists::kFail);
  (void)DeleteOldFiles(path, now);
  if (Succeeded(moved)) (void)handler().RegisterLogFile(dated);
  return BAS_OK;
}

KivBasResult KivLogRollingDateFileAppender::DeleteOldFiles(KivBasStringView path, uint64_t now) const {
  KivLogDateFileMap files;
  KIV_TRY(ListDatedFiles(path, clock_, files));
  size_t remaining = files.Size();
  for (const auto& [creation_time, dated] : files) {
    const bool has_expired = creation_time <= now && (now - creation_time) / kTicksPerDay >= days_count_;
    if (days_count_ != 0 ? !has_expired : remaining <= files_count_) break;
    (void)LogDeleteFileViaTemp(dated);
    --remaining;
  }
  return BAS_OK;
}

KivBasResult KivLogRollingDateFileAppender::Configure(const KivLogConfigSection& section) {
  KIV_TRY(RequireType(section, {kType}));
  uint32_t files_count = 0;
  KIV_TRY(section.ReadNumber(kLogKeyFilesCount, files_count));
  uint32_t days_count = 0;
  KIV_TRY(section.ReadNumber(kLogKeyDaysCount, days_count));
  if (files_count != 0 && days_count != 0) return BAS_E_INVALIDARG;
  files_count_ = files_count;
  days_count_ = days_count;
  return KivLogFileAppenderBase::Configure(section);
}

KivBasResult KivLogRollingDateFileAppender::SaveConfiguration(KivLogConfigSection& section) const {
  KIV_TRY(files_count_ != 0 ? section.AddNumber(kLogKeyFilesCount, files_count_)
                            : section.AddNumber(kLogKeyDaysCount, days_count_));
  KIV_TRY(section.SetValue(kLogKeyAppenderType, kType));
  return KivLogFileAppenderBase::SaveConfiguration(section);
}
