#pragma once

#include "log/files/rolling_appender_base.h"

// Once its file has grown past a size, moves it to NAME.1, the former NAME.1 to NAME.2 and so on, and drops the oldest.
class KivLogRollingFileAppender final : public KivLogRollingAppenderBase {
 public:
  static constexpr KivBasStringView kType = L"RollingFile";

  KivBasResult SaveConfiguration(KivLogConfigSection& section) const override;

 private:
  static constexpr int64_t kDefaultSize = 0x100000;
  static constexpr uint32_t kDefaultFilesCount = 10;

  KivBasResult Append(const KivLogRecord& record, KivBasStringView text) override;
  KivBasResult Open() override;
  KivBasResult Configure(const KivLogConfigSection& section) override;

  KivBasResult MeasureByName(uint64_t& size);
  KivBasResult Roll();
  KivBasResult GetRolledName(uint32_t index, KivBasString& name) const;
  // The indexes of the rolled files that exist in that range, highest first.
  KivBasResult ListRolledFiles(uint32_t lowest, uint32_t highest, KivBasUInt32Vector& indexes) const;
  KivBasResult DeleteRolledFile(uint32_t index) const;
  KivBasResult MoveRolledFileUp(uint32_t index) const;
  void ReduceFiles(uint32_t count);

  int64_t size_limit_ = kDefaultSize;  // A negative one rolls after every record.
  uint32_t files_count_ = kDefaultFilesCount;
};
