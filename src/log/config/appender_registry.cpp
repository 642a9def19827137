#include "log/config/appender_registry.h"

#include "log/core/output/console_appender.h"
#include "log/core/output/null_appender.h"
#include "log/files/file_appender.h"
#include "log/files/rolling_date_file_appender.h"
#include "log/files/rolling_file_appender.h"
#include "log/results.h"

namespace {

template <typename Appender>
KivBasResult Create(KivBasStringView log_folder, KivBasOwnerPtr<KivLogAppender>& appender) {
  KivBasOwnerPtr<Appender> created;
  KIV_TRY(created.Create());
  if constexpr (std::is_base_of_v<KivLogFileAppenderBase, Appender>) KIV_TRY(created->SetLogFolder(log_folder));
  appender = std::move(created);
  return BAS_OK;
}

struct Factory {
  KivBasStringView type;
  KivBasResult (*create)(KivBasStringView log_folder, KivBasOwnerPtr<KivLogAppender>& appender);
};

constexpr Factory kFactories[] = {
    {KivLogRollingFileAppender::kType, Create<KivLogRollingFileAppender>},
    {KivLogConsoleAppender::kType, Create<KivLogConsoleAppender>},
    {KivLogRollingDateFileAppender::kType, Create<KivLogRollingDateFileAppender>},
    {KivLogFileAppender::kType, Create<KivLogFileAppender>},
    {KivLogFileAppender::kSharedType, Create<KivLogFileAppender>},
    {KivLogNullAppender::kType, Create<KivLogNullAppender>},
    {KivLogNullAppender::kSyslogType, Create<KivLogNullAppender>},
};

KivBasResult CreateOfType(KivBasStringView type, KivBasStringView log_folder,
                          KivBasOwnerPtr<KivLogAppender>& appender) {
  for (const Factory& factory : kFactories) {
    if (factory.type == type) return factory.create(log_folder, appender);
  }
  return LOG_E_UNKNOWN_APPENDER_TYPE;
}

}  // namespace

KivLogAppenderRegistry::~KivLogAppenderRegistry() {
  for (auto& [name, appender] : appenders_) (void)appender->FinishLocked();
}

KivBasResult KivLogAppenderRegistry::Find(KivBasStringView name, KivLogAppender*& appender) const {
  const KivBasOwnerPtr<KivLogAppender>* found = appenders_.FindValue(name);
  appender = found ? found->Get() : nullptr;
  return found ? BAS_OK : LOG_E_UNKNOWN_APPENDER;
}

KivBasResult KivLogAppenderRegistry::FindOrCreate(KivBasStringView name, KivBasStringView type,
                                                  KivBasStringView log_folder, KivLogRecordHandler& handler,
                                                  KivLogAppender*& appender) {
  if (Succeeded(Find(name, appender))) return BAS_OK;
  KivBasOwnerPtr<KivLogAppender> created;
  KIV_TRY(CreateOfType(type, log_folder, created));
  KIV_TRY(created->Init(name, handler));
  KIV_TRY(appenders_.Insert(name, std::move(created)));
  return Find(name, appender);
}
