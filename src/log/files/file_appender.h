/*
 * Declares an appender that stays with a single file and inherits its path handling and writing.
 */
#pragma once

#include "log/files/file_appender_base.h"

// Writes one file that only grows.
class KivLogFileAppender final : public KivLogFileAppenderBase {
 public:
  static constexpr KivBasStringView kType = L"File";
  // Accepted by Configure as well, with no difference in behavior from kType.
  static constexpr KivBasStringView kSharedType = L"SharedFile";

  KivBasResult Truncate() override;
  KivBasResult SaveConfiguration(KivLogConfigSection& section) const override;

 private:
  KivBasResult Open() override;
  KivBasResult Configure(const KivLogConfigSection& section) override;
};
