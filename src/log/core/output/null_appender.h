#pragma once

#include "log/config/section.h"
#include "log/config/vocabulary.h"
#include "log/core/output/appender.h"

// Drops every record. It also stands in for the system log, which Windows lacks.
class KivLogNullAppender final : public KivLogAppender {
 public:
  static constexpr KivBasStringView kType = L"Null";
  static constexpr KivBasStringView kSyslogType = L"Syslog";

  KivBasResult SaveConfiguration(KivLogConfigSection& section) const override {
    KIV_TRY(section.SetValue(kLogKeyAppenderType, kType));
    return KivLogAppender::SaveConfiguration(section);
  }

 private:
  KivBasResult WriteText(KivBasStringView) override { return BAS_OK; }
  KivBasResult Configure(const KivLogConfigSection& section) override {
    return RequireType(section, {kType, kSyslogType});
  }
};
