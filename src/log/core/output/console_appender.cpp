#include "log/core/output/console_appender.h"

#include "log/config/section.h"
#include "log/config/vocabulary.h"

namespace {

constexpr KivBasStringView kOutputName = L"System.out";
constexpr KivBasStringView kErrorName = L"System.err";

}  // namespace

KivBasResult KivLogConsoleAppender::WriteText(KivBasStringView text) {
  KivBasString line;
  KIV_TRY(line.Concat(text, L'\n'));
  return LogConsoleWrite(target_, line, KivBasEncoding::kOem);
}

KivBasResult KivLogConsoleAppender::Configure(const KivLogConfigSection& section) {
  KIV_TRY(RequireType(section, {kType}));
  KIV_TRY(KivLogAppender::Configure(section));
  target_ = section.ValueOr(kLogKeyTarget, kOutputName) == kOutputName ? KivLogConsoleTarget::kStandardOutput
                                                                       : KivLogConsoleTarget::kStandardError;
  return BAS_OK;
}

KivBasResult KivLogConsoleAppender::SaveConfiguration(KivLogConfigSection& section) const {
  KIV_TRY(section.SetValue(kLogKeyAppenderType, kType));
  KIV_TRY(section.SetValue(kLogKeyTarget, target_ == KivLogConsoleTarget::kStandardError ? kErrorName : kOutputName));
  return KivLogAppender::SaveConfiguration(section);
}
