#include "log/core/level.h"

#include "base/text/text_compare.h"

namespace {

struct NamedLevel {
  KivLogLevel level;
  const wchar_t* name;
};

constexpr NamedLevel kLevels[] = {
    {KivLogLevel::kAll, L"ALL"},     {KivLogLevel::kDebug, L"DEBUG"}, {KivLogLevel::kDetail, L"DETAIL"},
    {KivLogLevel::kInfo, L"INFO"},   {KivLogLevel::kWarn, L"WARN"},   {KivLogLevel::kError, L"ERROR"},
    {KivLogLevel::kFatal, L"FATAL"}, {KivLogLevel::kOff, L"OFF"},
};

}  // namespace

KivLogLevel LogSeverityFromName(KivBasStringView name, KivLogLevel fallback) {
  for (const NamedLevel& entry : kLevels) {
    if (KivBasCompareTextNoCaseAscii(name, entry.name) == 0) return entry.level;
  }
  return fallback;
}

const wchar_t* LogSeverityName(KivLogLevel level) {
  for (const NamedLevel& entry : kLevels) {
    if (entry.level == level) return entry.name;
  }
  return LogSeverityName(KivLogLevel::kInfo);
}
