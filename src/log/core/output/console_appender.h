#pragma once

#include "log/core/output/appender.h"
#include "log/core/output/console_output.h"

// Writes each record as a line to standard output or standard error, in the OEM code page.
class KivLogConsoleAppender final : public KivLogAppender {
 public:
  static constexpr KivBasStringView kType = L"Console";

  KivBasResult SaveConfiguration(KivLogConfigSection& section) const override;

 private:
  KivBasResult WriteText(KivBasStringView text) override;
  KivBasResult Configure(const KivLogConfigSection& section) override;

  KivLogConsoleTarget target_ = KivLogConsoleTarget::kStandardOutput;
};
