#pragma once

#include "log/files/rolling_appender_base.h"

// What tells the date appender the day, and the day of a file. Both are FILETIME values in UTC.
class KivLogFileClock {
 public:
  static const KivLogFileClock& System();

  virtual uint64_t Now() const = 0;
  virtual KivBasResult GetCreationTime(KivBasStringView path, uint64_t& time) const = 0;

 protected:
  ~KivLogFileClock() = default;
};

// Writes one file for each day in UTC. On a later day NAME.log becomes NAME.2021-06-15.log, after the day on which it
// was created, and dated files beyond an age or a count are deleted.
class KivLogRollingDateFileAppender final : public KivLogRollingAppenderBase {
 public:
  static constexpr KivBasStringView kType = L"RollingDateFile";

  // The clock must outlive the appender.
  explicit KivLogRollingDateFileAppender(const KivLogFileClock& clock = KivLogFileClock::System()) : clock_(clock) {}

  KivBasResult SaveConfiguration(KivLogConfigSection& section) const override;

 private:
  KivBasResult Append(const KivLogRecord& record, KivBasStringView text) override;
  KivBasResult Open() override;
  KivBasResult Configure(const KivLogConfigSection& section) override;

  KivBasResult OpenDatedFile(KivBasStringView path);
  bool IsFromEarlierDay(KivBasStringView path, uint64_t now, uint64_t& creation_time) const;
  KivBasResult Roll(KivBasStringView path, uint64_t creation_time, uint64_t now);
  KivBasResult DeleteOldFiles(KivBasStringView path, uint64_t now) const;

  const KivLogFileClock& clock_;
  uint32_t files_count_ = 0;  // At most one of these two is not 0.
  uint32_t days_count_ = 0;
  uint64_t next_roll_time_ = UINT64_MAX;
};

bool LogIsEarlierDay(uint64_t a, uint64_t b);
